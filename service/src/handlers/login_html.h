#pragma once

#include <string>

namespace handlers {

// What the login page shows: the hidden fields it carries through, and the last outcome.
struct LoginPageView {
    std::string return_url;
    std::string state;
    std::string nonce;
    std::string message;  // an error to show above the forms, or empty
    std::string name;     // the name typed last, kept for the next try
    std::string notice;   // a completed action to confirm, or empty
};

// The page stands in for the identity provider's QR page: plain HTML that works without
// JavaScript, with one form to sign in, one to sign up and one to sign out on every device.
std::string login_page_html(const LoginPageView& view);
std::string refused_page_html(const std::string& message);

}  // namespace handlers
