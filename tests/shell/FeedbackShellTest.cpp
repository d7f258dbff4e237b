// Feedback, the network-profile help and the free-traffic prompt in the
// device shell, run as a person runs them: the krm program over a script that
// sends feedback from the More tab, walks the install help (which only `show`
// opens) to the resolution steps and to feedback, and asks the prompt for help.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ShellProgram.h"
#include "FirstLaunchGuide.h"

namespace {

using krmtest::KrmRun;
using krmtest::ShellProgramTest;

// The line of the text holding every part, or "".
std::string lineWith(const std::string& text, std::initializer_list<const char*> parts) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const char* part : parts) all = all && line.find(part) != std::string::npos;
        if (all) return line;
    }
    return {};
}

TEST_F(ShellProgramTest, FeedbackTheProfileHelpAndThePromptFromTheShell) {
    KrmRun r = krm(
        KRM_PASS_GUIDE
        "wait 1.5\n"
        "tab 更多\n"
        "swipe up\n"
        "tap 意见反馈\n"
        "wait 1\n"
        "tap 在这里留下您的宝贵意见...\n"
        "type 播放很流畅 & 100%好\n"
        "tap #1001\n"
        "type 12345\n"
        "wait 1\n"
        "tap 联系方式\n"
        "wait 1\n"
        "tap FeedBack_Submit\n"
        "requests\n"
        "wait 1\n"
        "show OrderInstallHelpViewController\n"
        "wait 1\n"
        "tap Order_TipButton\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "tap Order_Feedback\n"
        "wait 1\n"
        "show OpenFreeUtil\n"
        "wait 1\n"
        "tap Wapconfig_Help_Btn\n"
        "wait 1\n"
        "back\n"
        "wait 1\n"
        "quit\n",
        "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;

    const std::string form = after(r.out, "tap 意见反馈");
    for (const char* shown : {"FeedBackViewController", "请描述您的问题 意见建议:", "在这里留下您的宝贵意见...",
                              "请输入您的QQ号码", "请输入您的电子信箱"})
        EXPECT_NE(form.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(after(r.out, "tap FeedBack_Submit").find("提交成功!"), std::string::npos) << r.out;
    const std::string sent =
        lineWith(after(r.out, "requests"), {"POST http://", "/common/feedback.json", "qq=12345"});
    EXPECT_FALSE(sent.empty()) << after(r.out, "requests");
    EXPECT_NE(sent.find("content=%E6%92%AD"), std::string::npos) << "escaped once inside the form\n" << sent;
    EXPECT_EQ(sent.find("access_token"), std::string::npos) << sent;
    // Half a second after the success the form has left by itself.
    EXPECT_NE(after(r.out, "wait 1", 4).find("MoreViewController"), std::string::npos) << r.out;

    const std::string help = after(r.out, "show OrderInstallHelpViewController");
    EXPECT_NE(help.find("OrderInstallHelpViewController"), std::string::npos) << r.out;
    EXPECT_NE(help.find("安装时是不是遇到问题了?"), std::string::npos) << r.out;
    const std::string steps = after(r.out, "tap Order_TipButton");
    for (const char* shown : {"OrderResolveViewController", "一部iPhone上只能安装同一类型的描述文件", "1. 打开设置:"})
        EXPECT_NE(steps.find(shown), std::string::npos) << shown << "\n" << r.out;
    EXPECT_NE(after(r.out, "back").find("OrderInstallHelpViewController"), std::string::npos) << r.out;
    EXPECT_NE(after(r.out, "tap Order_Feedback").find("FeedBackViewController"), std::string::npos) << r.out;

    EXPECT_NE(after(r.out, "show OpenFreeUtil").find("注意:您的免流量接口处于未启用状态"), std::string::npos) << r.out;
    const std::string presented = after(r.out, "tap Wapconfig_Help_Btn");
    EXPECT_NE(presented.find("OrderInstallHelpViewController"), std::string::npos) << r.out;
    EXPECT_EQ(presented.find("注意:您的免流量接口处于未启用状态"), std::string::npos) << "the prompt is gone\n" << r.out;
    // Its back closes the help presented for the prompt: the feedback form is there again.
    const std::string closed = r.out.substr(r.out.rfind("> wait 1\n"));
    EXPECT_NE(closed.find("---- FeedBackViewController"), std::string::npos) << r.out;
}

}  // namespace
