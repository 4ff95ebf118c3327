/*
 * Serves a fixed set of static pages from a table compiled into the program. At start-up each
 * entry becomes a GET route; on a call its text is wrapped in a shared HTML shell and sent through
 * the frame policy. No page reads the store or the request.
 */
#include "handlers/info_pages.h"

#include "handlers/frame_policy.h"

#include <string>
#include <utility>

namespace handlers {

namespace {

// Plain pointers to string literals, which lets the whole table be constexpr.
struct InfoPage {
    const char* path;
    const char* title;
    const char* body;  // HTML paragraphs
};

// The path doubles as the route, so a new entry here is served without further code. Bodies go
// into the page as they are and must be valid HTML.
constexpr InfoPage kPages[] = {
    {"about.html", "关于澄岳",
     "<p>澄岳训练营是一个用真实历史日K线练习交易的桌面程序：图表每次揭示一根K线，"
     "你在涨跌停限制内以收盘价整手买卖，每一次训练都会被评分、存档并可复盘。</p>"
     "<p>训练营还提供七天特训、1对1实时对战、多人比赛、训练报告与积分。</p>"
     "<p>历史行情只用于练习，不构成任何投资建议。投资有风险，入市需谨慎。</p>"},
    {"legal/service.html", "服务协议",
     "<p>欢迎使用澄岳训练营。使用本程序即表示你同意本协议。</p>"
     "<h2>一、服务内容</h2><p>本程序提供基于历史行情的模拟交易训练、对战、比赛、报告与积分等功能。"
     "所有交易均为模拟，不涉及真实资金。</p>"
     "<h2>二、账号</h2><p>你应妥善保管账号与密码，并对账号下的行为负责。请勿冒用他人身份或干扰服务运行。</p>"
     "<h2>三、积分</h2><p>积分只用于程序内的活动与比赛，不能兑换现金。</p>"
     "<h2>四、免责</h2><p>训练内容与报告仅供学习参考，不构成投资建议。因使用本程序作出的投资决定，风险由你自行承担。</p>"
     "<h2>五、变更与终止</h2><p>你可以随时在「我的 → 训练设置」中注销账号。注销后账号数据将被删除。</p>"},
    {"legal/privacy.html", "隐私政策",
     "<p>我们重视你的隐私。本政策说明本程序收集哪些信息以及如何使用。</p>"
     "<h2>一、我们保存的信息</h2><p>账号名、昵称、头像地址、个人签名、训练设置与训练记录。"
     "密码只以加盐哈希保存，任何人都无法还原。</p>"
     "<h2>二、用途</h2><p>这些信息只用于在不同设备间同步你的训练记录与设置、生成训练报告、"
     "计算排行与积分。</p>"
     "<h2>三、存储位置</h2><p>训练数据保存在本机程序的存储中，并同步到你所登录的训练服务。</p>"
     "<h2>四、删除</h2><p>在「我的 → 训练设置 → 账户注销」中注销后，服务中的账号与全部训练数据将被删除。</p>"},
    {"legal/user.html", "用户协议",
     "<p>本协议约定你与澄岳训练营之间关于使用本程序的权利与义务。</p>"
     "<h2>一、合理使用</h2><p>请勿利用程序漏洞获取积分或排名，请勿发布违法或侵害他人权益的内容。</p>"
     "<h2>二、模拟训练</h2><p>程序中的一切交易均为基于历史行情的模拟，收益与亏损均不真实发生。</p>"
     "<h2>三、协议更新</h2><p>协议更新后继续使用本程序，即表示你接受更新后的协议。</p>"},
};

// Kept inline because the reply's policy allows inline styles but no stylesheet loaded from an
// address.
constexpr const char* kStyle =
    "body{font-family:\"Noto Sans CJK SC\",\"PingFang SC\",\"Microsoft YaHei\",sans-serif;"
    "margin:0;background:#fff;color:#333;line-height:1.75}"
    "main{max-width:760px;margin:0 auto;padding:24px 28px 48px}"
    "h1{font-size:22px;color:#1a6df8}h2{font-size:17px;margin:22px 0 6px}p{margin:8px 0}";

// The title fills both the tab and the heading. Neither title nor body is escaped, which works
// because both come from the table and never from a request. Starting with std::string is needed,
// as two C strings can't be added.
std::string page_html(const InfoPage& page) {
    return std::string("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>") +
           page.title + "</title><style>" + kStyle + "</style></head><body><main><h1>" + page.title +
           "</h1>" + page.body + "</main></body></html>";
}

// Shown inside the client's article view, so the client's origins may frame them; nobody else.
server::Response frameable_page(const InfoPage& page, const ServiceContext& context) {
    return frameable_html_reply(page_html(page), context);
}

}  // namespace

void add_info_page_routes(server::Router& router, ServiceContext& context) {
    // The loop variable must stay a reference: the handlers capture page by reference and run long
    // after the loop, which is valid because kPages has static storage. A copy would be gone by
    // the first call.
    for (const auto& page : kPages) {
        router.on_get(page.path,
                      [&context, &page](const server::Request&) { return frameable_page(page, context); });
    }
}

}  // namespace handlers
