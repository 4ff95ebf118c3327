/*
 * Builds reports in the background and keeps them for later requests. request registers an Entry
 * and posts build to a single worker; build runs the caller's builder, renders the HTML, typesets
 * the PDF and then publishes the entry under a random key. Callers poll request until it is ready,
 * then use the key with page and pdf_bytes. Both maps and the changing fields of an entry are
 * guarded by mutex_, while the slow work runs without it.
 */
#include "reports/report_desk.h"

#include <boost/asio/post.hpp>
#include <exception>
#include <future>

#include "auth/secrets.h"
#include "core/log.h"
#include "reports/report_html.h"
#include "reports/report_pdf.h"

namespace reports {

// Held by shared_ptr in the maps and in posted jobs, so an entry dropped by forget_oldest lives on
// until its job ends.
struct ReportDesk::Entry {
    std::int64_t user = 0;
    std::string session_id;
    std::int64_t sequence = 0;  // for forgetting the oldest
    ReportState::Kind kind = ReportState::Kind::generating;
    bool waiting = false;  // its records had not arrived; try again at retry_at
    std::int64_t retry_at = 0;
    std::string message;
    std::string key;
    std::optional<Document> document;
    std::string html;
    enum class Pdf { none, typesetting, ready, failed } pdf = Pdf::none;
    std::string pdf_bytes;
    std::string pdf_message;
    // Kept for the retries; a builder passed with a later request for the same entry is ignored.
    Builder builder;
};

// retry_seconds is added to what now returns, so the clock must count in seconds. The pool has one
// thread on purpose: jobs run one after another, which typeset and wait_idle rely on.
ReportDesk::ReportDesk(std::function<std::int64_t()> now, int retry_seconds, std::size_t kept)
    : now_(std::move(now)),
      retry_seconds_(retry_seconds),
      kept_(kept),
      worker_(std::make_unique<boost::asio::thread_pool>(1)) {}

// Posted jobs hold a bare this, so they must finish before the members go away.
ReportDesk::~ReportDesk() { worker_->join(); }

ReportState ReportDesk::request(std::int64_t user, const std::string& session_id, Builder builder) {
    std::lock_guard lock(mutex_);
    // Creates an empty slot for an unknown pair; it is filled further down, before the lock is
    // released.
    auto& slot = entries_[{user, session_id}];
    if (slot && slot->kind == ReportState::Kind::ready) return {slot->kind, slot->key, {}};
    if (slot && slot->kind == ReportState::Kind::error) {
        ReportState told{slot->kind, {}, slot->message};
        slot.reset();  // told once; the next request builds again
        entries_.erase({user, session_id});
        return told;
    }
    // Retries happen when somebody asks, not by timer. Clearing waiting first keeps the next poll
    // from posting the same build twice.
    if (slot && slot->waiting && now_() >= slot->retry_at) {
        slot->waiting = false;
        boost::asio::post(*worker_, [this, entry = slot] { build(entry, entry->builder); });
    }
    if (!slot) {
        slot = std::make_shared<Entry>();
        slot->user = user;
        slot->session_id = session_id;
        slot->sequence = ++sequence_;
        slot->builder = std::move(builder);
        boost::asio::post(*worker_, [this, entry = slot] { build(entry, entry->builder); });
        forget_oldest();
    }
    return {ReportState::Kind::generating, {}, {}};
}

void ReportDesk::build(std::shared_ptr<Entry> entry, Builder builder) {
    std::optional<core::Result<Built>> built;
    try {
        // An exception becomes an ordinary failure here, so the entry reaches the error state and
        // does not stay at generating.
        built.emplace(builder());
    } catch (const std::exception& error) {
        logs::error("report_failed", {{"session_id", entry->session_id}, {"reason", error.what()}});
        built.emplace(core::Failure{"报告生成失败，请稍后重试"});
    }
    if (!*built) {
        std::lock_guard lock(mutex_);
        entry->kind = ReportState::Kind::error;
        entry->message = built->error();
        return;
    }
    // Success without a document means that the records are not there yet. The kind stays
    // generating, so callers keep polling, and the first request from retry_at on starts another
    // build.
    if (!(*built)->document) {
        std::lock_guard lock(mutex_);
        entry->waiting = true;
        entry->retry_at = now_() + retry_seconds_;
        return;
    }
    auto html = report_html(*(*built)->document);
    {
        std::lock_guard lock(mutex_);
        entry->document = std::move((*built)->document);
        entry->html = std::move(html);
        entry->pdf = Entry::Pdf::typesetting;
    }
    // Typeset before the report is announced, so that "保存本地" finds the PDF at once.
    typeset(entry);
    // Key, kind and map entry change under one lock, so nobody sees a ready report without its
    // key.
    std::lock_guard lock(mutex_);
    entry->key = auth::random_token();
    entry->kind = ReportState::Kind::ready;
    by_key_[entry->key] = entry;
}

void ReportDesk::typeset(std::shared_ptr<Entry> entry) {
    // Read without the lock: document is written by build on this same worker thread before
    // typeset runs, and the slow typesetting would otherwise block each request.
    auto pdf = report_pdf(*entry->document);
    std::lock_guard lock(mutex_);
    if (pdf) {
        entry->pdf_bytes = std::move(*pdf);
        entry->pdf = Entry::Pdf::ready;
        return;
    }
    logs::error("report_pdf_failed", {{"session_id", entry->session_id}, {"reason", pdf.error()}});
    entry->pdf = Entry::Pdf::failed;
    entry->pdf_message = "PDF生成失败";
}

std::optional<std::string> ReportDesk::ready_key(std::int64_t user, const std::string& session_id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({user, session_id});
    if (found == entries_.end() || found->second->kind != ReportState::Kind::ready) return std::nullopt;
    return found->second->key;
}

PdfState ReportDesk::pdf(std::int64_t user, const std::string& session_id) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find({user, session_id});
    if (found == entries_.end() || found->second->kind != ReportState::Kind::ready)
        return {false, {}, "报告尚未生成"};
    auto entry = found->second;
    switch (entry->pdf) {
        case Entry::Pdf::ready:
            return {true, entry->key, {}};
        case Entry::Pdf::failed:
            // The failure is told once and a new attempt starts at once; until it ends, callers
            // hear that the PDF is being made.
            entry->pdf = Entry::Pdf::typesetting;
            boost::asio::post(*worker_, [this, entry] { typeset(entry); });
            return {false, {}, entry->pdf_message};
        default:
            return {false, {}, "PDF生成中"};
    }
}

std::optional<std::string> ReportDesk::page(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = by_key_.find(key);
    if (found == by_key_.end()) return std::nullopt;
    return found->second->html;
}

std::optional<std::string> ReportDesk::pdf_bytes(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto found = by_key_.find(key);
    // The page can be ready while its PDF failed or is being typeset again, hence the second test.
    if (found == by_key_.end() || found->second->pdf != Entry::Pdf::ready) return std::nullopt;
    return found->second->pdf_bytes;
}

void ReportDesk::wait_idle() {
    std::promise<void> done;
    // With one thread this marker runs after the jobs posted before it; later ones are not waited
    // for. Calling this from the worker itself would block forever.
    boost::asio::post(*worker_, [&done] { done.set_value(); });
    done.get_future().wait();
}

// Keeps memory bounded: the oldest reports go first; they are written again when asked for.
void ReportDesk::forget_oldest() {
    // The caller holds mutex_. The lowest sequence goes first: with kept_ at 2 and entries 3, 4
    // and 5, number 3 is dropped. An empty key means the entry was not yet published in by_key_.
    while (entries_.size() > kept_) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second->sequence < oldest->second->sequence) oldest = it;
        if (!oldest->second->key.empty()) by_key_.erase(oldest->second->key);
        entries_.erase(oldest);
    }
}

}  // namespace reports
