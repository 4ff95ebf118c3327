/*
 * Checks the form's fields in order, type, text, then pictures, and returns the first failure or
 * the complete input. It touches no storage itself: the caller's held function answers for the
 * pictures.
 */
#include "handlers/feedback_rules.h"

#include <algorithm>
#include <array>

#include "core/text.h"
#include "uploads/picture_folder.h"

namespace handlers {

namespace {
constexpr std::array<std::string_view, 3> kFeedbackTypes = {"产品建议", "程序错误", "其他"};
}

core::Result<FeedbackInput> read_feedback(const nlohmann::json* type, const nlohmann::json* text,
                                          const nlohmann::json* images,
                                          const std::function<bool(const std::string&)>& held) {
    FeedbackInput input;
    if (!type || !type->is_string() ||
        std::find(kFeedbackTypes.begin(), kFeedbackTypes.end(), type->get<std::string>()) ==
            kFeedbackTypes.end()) {
        return core::Failure{"反馈类型不正确"};
    }
    input.type = type->get<std::string>();
    if (!text || !text->is_string()) return core::Failure{"请输入建议或反馈"};
    const auto& body = text->get_ref<const std::string&>();
    // Validity comes before trimming and counting, which work on characters: 1200 Chinese
    // characters pass although they take about 3600 bytes. Trimming only detects a blank text; the
    // text is counted and kept with its outer spaces.
    if (!core::is_valid_utf8(body)) return core::Failure{"反馈内容不是有效的文字"};
    if (core::trim(body).empty()) return core::Failure{"请输入建议或反馈"};
    if (core::utf8_length(body) > kLongestFeedback) return core::Failure{"反馈内容不能超过1200字"};
    input.text = body;
    // Absent and null both mean no pictures. One address that names no stored picture refuses the
    // whole form.
    if (images && !images->is_null()) {
        if (!images->is_array() || images->size() > kMostFeedbackPictures) {
            return core::Failure{"最多只能添加3张图片"};
        }
        for (const auto& address : *images) {
            const auto name = address.is_string()
                                  ? uploads::picture_name_in(address.get<std::string>())
                                  : std::nullopt;
            if (!name || !held(*name)) return core::Failure{"图片未上传成功，请重新添加"};
            input.picture_names.push_back(*name);
        }
    }
    return input;
}

}  // namespace handlers
