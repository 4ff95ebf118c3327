#pragma once

#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.h"
#include "reports/document.h"

// The reports being written and written, per user and session id. Writing and typesetting run on
// the desk's own worker thread, never on the thread that asks.
namespace reports {

// What a build found: the report, or that the records it needs have not arrived yet.
struct Built {
    std::optional<Document> document;  // empty: not yet buildable, ask again later
};
using Builder = std::function<core::Result<Built>()>;

struct ReportState {
    enum class Kind { generating, ready, error } kind = Kind::generating;
    std::string key;      // the report's unguessable address part (ready)
    std::string message;  // why it failed (error)
};

struct PdfState {
    bool ready = false;
    std::string key;
    std::string message;  // why it is not ready
};

class ReportDesk {
  public:
    // `retry_seconds`: how long a report whose records have not arrived waits before its next try.
    explicit ReportDesk(std::function<std::int64_t()> now, int retry_seconds = 3,
                        std::size_t kept = 500);
    ~ReportDesk();

    // The report's state, starting its build when there is none (or when the last one failed:
    // an error is told once, the next request tries again).
    ReportState request(std::int64_t user, const std::string& session_id, Builder builder);
    // Only looks: nullopt when the user has no written report for the session.
    std::optional<std::string> ready_key(std::int64_t user, const std::string& session_id);
    // The PDF's state, typesetting it (again) when it is missing or failed.
    PdfState pdf(std::int64_t user, const std::string& session_id);

    std::optional<std::string> page(const std::string& key);
    std::optional<std::string> pdf_bytes(const std::string& key);

    void wait_idle();  // for tests and benchmarks: until no work is queued

  private:
    struct Entry;
    void build(std::shared_ptr<Entry> entry, Builder builder);
    void typeset(std::shared_ptr<Entry> entry);
    void forget_oldest();

    std::function<std::int64_t()> now_;
    int retry_seconds_;
    std::size_t kept_;
    std::mutex mutex_;
    std::map<std::pair<std::int64_t, std::string>, std::shared_ptr<Entry>> entries_;
    std::map<std::string, std::shared_ptr<Entry>, std::less<>> by_key_;
    std::int64_t sequence_ = 0;
    std::unique_ptr<boost::asio::thread_pool> worker_;
};

}  // namespace reports
