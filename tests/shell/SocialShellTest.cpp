// The networks' login pages tried in the device shell: `web` shows a page,
// `tap` and `type` fill it, the shell prints what the page hands over, and
// `sns` shows the stand-in's social log and scripts its next answers.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "InProcessShell.h"
#include "Logging/TraceLog.h"
#include "ShellProgram.h"
#include "base/Bundle.h"
#include "net/FormEncoding.h"
#include "service/Fault.h"
#include "service/Service.h"
#include "service/SocialNetworks.h"
#include "shell/ShellSupport.h"
#include "FirstLaunchGuide.h"

namespace {

// The output without the echo of the script's own lines (a script holds what it types).
std::string withoutEcho(const std::string& out) {
    // Walks the output one line at a time and keeps each line that does not begin with "> ",
    // adding a newline to each kept line; "> tap 授权\nweb: offered ...\n" becomes "web: offered
    // ...\n", and a last line without a newline gets one.
    std::string kept;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // A last line with no newline ends at the end of the text; start then moves past the end
        // and the loop stops.
        if (end == std::string::npos) end = out.size();
        // compare with a length of 2 reads fewer characters near the end of the text, so a short
        // or empty line never matches and is kept.
        if (out.compare(start, 2, "> ") != 0) kept += out.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return kept;
}

// A network's login page for the configured application, made from the settings as a person would read them.
std::string loginPage(service::Network n) {
    // The host, client id and redirect address are read from the bundled configuration, so the
    // expected page and the checks further down follow the configuration instead of fixed values.
    const auto app = service::SocialSettings::fromConfig(base::Bundle::config()).app(n);
    // Only the sina page asks for a code; every other network asks for a token, which the renren
    // test below finds in the redirect as access_token.
    return "https://" + app.host + "/oauth/authorize?" +
           net::formEncode({{"client_id", app.clientId},
                            {"redirect_uri", app.redirectUri},
                            {"response_type", n == service::Network::Sina ? "code" : "token"}});
}

// Runs the shell program over a whole script with krm and reads its collected output and exit
// status; after picks out what follows a given line.
class SocialShellProgramTest : public krmtest::ShellProgramTest {};

TEST_F(SocialShellProgramTest, ASinaWeiboLoginPageGrantsARefusesAndShowsNoPassword) {
    const std::string page = loginPage(service::Network::Sina);
    const auto app = service::SocialSettings::fromConfig(base::Bundle::config()).app(service::Network::Sina);
    // The script logs in once, reads the social log, queues a refusal and opens the page again to
    // meet it, tries an outcome that does not exist, lists the requests and closes the page with
    // back.
    krmtest::KrmRun r = krm(KRM_PASS_GUIDE "wait 1.5\n"
                            "web " + page + "\n"
                            "tap 用户名\ntype weibo_tester\ntap 密码\ntype sina1234\ntap 授权\n"
                            "sns\n"
                            "sns sina next login refuse\n"
                            "web " + page + "\n"
                            "tap 授权\n"
                            "sns sina next login bogus\n"
                            "requests\n"
                            "back\n"
                            "quit\n",
                            "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The echoed script lines hold the typed password, so they are removed first and only what the
    // shell printed is searched.
    EXPECT_EQ(withoutEcho(r.out).find("sina1234"), std::string::npos) << "the password shows nowhere:\n" << r.out;

    // find searches everything after the first web line, later output included, so these checks
    // only prove that the text appears somewhere from there on.
    const std::string shown = after(r.out, "web " + page);
    EXPECT_NE(shown.find("web: offered (other) GET " + page), std::string::npos) << shown;
    EXPECT_NE(shown.find("---- ShellWebPage \"新浪微博 - 应用授权\"  [left: 关闭] ----"), std::string::npos) << shown;
    for (const char* text : {"用户名", "密码", "授权", "取消"}) EXPECT_NE(shown.find(text), std::string::npos) << text;

    // The grant: the form (its password hidden), then the redirect to the configured address with a code.
    const std::string granted = after(r.out, "tap 授权");
    // The offered form keeps the page's own field order and prints the password as ***, while the
    // typed username stays readable.
    EXPECT_NE(granted.find("web: offered (form) POST https://" + app.host + "/oauth/grant  client_id=" + app.clientId +
                           "&redirect_uri=" + app.redirectUri +
                           "&response_type=code&username=weibo_tester&password=***&action=grant\n"),
              std::string::npos)
        << granted;
    // The code that the grant hands back is masked in the offered redirect too.
    EXPECT_NE(granted.find("web: offered (other) GET " + app.redirectUri + "?code=***\n"), std::string::npos)
        << granted;

    const std::string sns = after(r.out, "sns");
    // With no answer queued the login grants: the social log numbers its entries and records the
    // typed account with the user id it was given.
    EXPECT_NE(sns.find("social log:\n  1. sina login weibo_tester (user id 2301234567)\n"), std::string::npos) << sns;
    EXPECT_NE(sns.find("  sina " + page + "\n"), std::string::npos) << "the login pages are listed:\n" << sns;

    EXPECT_NE(after(r.out, "sns sina next login refuse").find("sina login: the next answer is refuse"),
              std::string::npos)
        << r.out;
    // The second grant meets the refusal.
    const std::string second = r.out.substr(r.out.find("> sns sina next login refuse"));
    const std::string refused = after(second, "tap 授权");
    // The queued refusal replaces the code with error parameters on the same redirect address; the
    // username is not typed again on this second visit.
    EXPECT_NE(refused.find("web: offered (other) GET " + app.redirectUri + "?error=access_denied&error_code=21330\n"),
              std::string::npos)
        << refused;

    // An unknown outcome is refused with the full list of steps and outcomes for that network.
    EXPECT_NE(after(r.out, "sns sina next login bogus")
                  .find("! no outcome 'bogus' for sina login\nvalid for sina:\n"
                        "  login: grant [USER_ID], refuse, lifetime SECONDS, server-error, drop\n"
                        "  token: error [CODE], server-error, drop\n"),
              std::string::npos)
        << r.out;

    const std::string requests = after(r.out, "requests");
    // The requests list gives the fields in sorted order, action first, and leaves the password
    // out entirely rather than masking it.
    EXPECT_NE(requests.find("POST https://" + app.host + "/oauth/grant  action=grant&client_id=" + app.clientId +
                            "&redirect_uri=" + app.redirectUri + "&response_type=code&username=weibo_tester\n"),
              std::string::npos)
        << requests;
    EXPECT_EQ(requests.find("password"), std::string::npos) << requests;
    // A callback carrying a code is not listed at all, while the refused callback is listed with
    // its error fields.
    EXPECT_EQ(requests.find("/sns/sina/callback  code="), std::string::npos) << "the code stays hidden:\n" << requests;
    EXPECT_NE(requests.find("/sns/sina/callback  error=access_denied&error_code=21330\n"), std::string::npos)
        << requests;

    // back closes the web page, and the screen under it, FirstViewController, is shown again.
    const std::string closed = after(r.out, "back");
    EXPECT_EQ(closed.find("ShellWebPage"), std::string::npos) << closed;
    EXPECT_NE(closed.find("FirstViewController"), std::string::npos) << closed;
}

class SocialShellTest : public krmtest::InProcessShellTest {
protected:
    // Empties the captured stream, runs one line and returns only what that line printed; the
    // result of execute is dropped here, so tests that need it call execute themselves.
    std::string run(const std::string& line) {
        out.str("");
        sh->execute(line);
        return out.str();
    }
};

TEST_F(SocialShellTest, NoPasswordOrTokenFromALoginPageReachesTheLogTheRequestsOrTheShell) {
    startShell();
    // Tracing is switched on so that anything the login flow logs lands in the log that is checked
    // below.
    TraceLog::log().setEnabled(true);
    std::string all;
    passGuide();
    const std::vector<std::string> lines = {"wait 1.5", "web " + loginPage(service::Network::Renren),
                                            "tap 用户名", "type renren@krm.test", "tap 密码", "type rr1234", "tap 授权",
                                            "requests", "sns"};
    // Each line's echo is dropped, so all holds only the shell's answers.
    for (const auto& line : lines) all += withoutEcho(run(line));
    const auto tokens = sh->service()->social().tokens(service::Network::Renren);
    // Exactly one renren token shows that the grant went through; its token string is one of the
    // values searched for below.
    ASSERT_EQ(tokens.size(), 1u) << all;
    // The renren page asked for a token, so the token comes back in the address fragment, masked.
    EXPECT_NE(all.find("#access_token=***&expires_in=7776000"), std::string::npos) << all;
    // Flushing before reading makes the file hold what the entries hold; both the in-memory
    // entries and the file, read up to its valid length, are searched.
    TraceLog::log().flush();
    std::string logged;
    for (const auto& e : TraceLog::log().logEntries()) logged += e + "\n";
    std::int64_t length = 0;
    auto file = TraceLog::log().streamForLogValidToLength(&length);
    logged += std::string(std::istreambuf_iterator<char>(*file), {});
    // The typed password and the issued token must appear in neither the shell's answers nor the
    // log.
    for (const std::string& secret : {std::string("rr1234"), tokens[0].token}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << "\n" << all;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << "\n" << logged;
    }
    // Tracing is switched off again for the tests that follow.
    TraceLog::log().setEnabled(false);
}

// A password field's value is hidden by the field's type, whatever its name,
// in the offers `web` prints, in `requests` and in the echo of `type`; text
// typed while no plain field is active is echoed hidden too.
TEST_F(SocialShellTest, APasswordIsHiddenByItsFieldsTypeAndATypeInDoubtIsEchoedHidden) {
    startShell();
    passGuide();
    run("wait 1.5");
    // setFault makes the service answer this path with the given HTML, so the page has a plain
    // field, a password field, and a second form whose field type is written in capitals.
    sh->service()->setFault("/t/login", service::Fault::withBody(
                                            "<form action=/t/form method=post><input name=user placeholder=账号>"
                                            "<input type=password name=pw placeholder=口令><input type=submit value=登录>"
                                            "</form><form action=/t/find><input type=PASSWORD name=p placeholder=暗号>"
                                            "<input type=submit value=查找></form>",
                                            "text/html"));
    sh->service()->setFault("/t/form", service::Fault::withBody("<p>收到</p>", "text/html"));
    sh->service()->setFault("/t/find", service::Fault::withBody("<p>找到</p>", "text/html"));
    std::string all;
    // hunter1 is typed before any field is tapped; after that, fields are picked by their
    // placeholder and buttons by their label.
    for (const char* line : {"web https://www.krm.test/t/login", "type hunter1", "tap 账号", "type alice", "tap 口令",
                             "type hunter2", "tap 登录", "web https://www.krm.test/t/login", "tap 暗号", "type hunter3",
                             "tap 查找", "requests"})
        all += run(line);
    // With no field active, the echo shows *** and the line is refused.
    EXPECT_NE(all.find("> type ***\n! nothing takes typing"), std::string::npos) << all;
    // Text typed into a plain field is echoed as typed.
    EXPECT_NE(all.find("> type alice\n"), std::string::npos) << all;
    EXPECT_NE(all.find("web: offered (form) POST https://www.krm.test/t/form  user=alice&pw=***\n"), std::string::npos)
        << all;
    // The GET form carries the masked field in its query; type=PASSWORD hides the value just as
    // type=password does.
    EXPECT_NE(all.find("web: offered (form) GET https://www.krm.test/t/find?p=***\n"), std::string::npos) << all;
    // The line ends right after user=alice because the requests list drops the password field.
    EXPECT_NE(all.find("POST https://www.krm.test/t/form  user=alice\n"), std::string::npos) << "requests: " << all;
    for (const char* secret : {"hunter1", "hunter2", "hunter3"}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // Masking only changes what is printed; the service received the real value.
    EXPECT_EQ(sh->service()->lastRequest("/t/form").field("pw"), "hunter2") << "the page still gets it";
}

TEST_F(SocialShellTest, ABadWebOrSnsLineSaysWhyAndChangesNothing) {
    startShell();
    passGuide();
    run("wait 1.5");
    const auto top = shell::topController();
    struct Case {
        std::string line, says;
    };
    // Each bad line is run alone and must return false, print its reason, leave the same
    // controller on top and queue no answer for any network.
    for (const Case& c : std::vector<Case>{
             {"web", "! usage: web URL"},
             {"web ftp://www.krm.test/x", "! usage: web URL  (an http or https address)"},
             {"web www.krm.test", "! usage: web URL"},
             {"web https://", "! usage: web URL"},
             {"web javascript:alert(1)", "! usage: web URL"},
             {"sns weibo next login grant", "! no network 'weibo'; networks: sina, qq (qzone), tencent, renren"},
             {"sns sina next fly grant", "! sina has no step 'fly'\nvalid for sina:\n  login: grant"},
             {"sns sina next login", "valid for sina:"},
             {"sns qq next login lifetime soon", "! lifetime wants a whole number of seconds\nvalid for qq:"},
             {"sns qq next login refuse now", "! refuse takes no argument\nvalid for qq:"},
             {"sns qq next openid malformed twice", "! malformed takes no argument"},
             {"sns tencent next token error", "! tencent has no step 'token'"},
         }) {
        out.str("");
        EXPECT_FALSE(sh->execute(c.line)) << c.line;
        EXPECT_NE(out.str().find(c.says), std::string::npos) << c.line << "\n" << out.str();
        // A bad web line must not open a page.
        EXPECT_EQ(shell::topController(), top) << c.line;
        for (auto n : service::kAllNetworks) EXPECT_TRUE(sh->service()->social().queued(n).empty()) << c.line;
    }
    // A good one is queued and shown; "qzone" is QQ and "cancel" a refusal.
    EXPECT_NE(run("sns qzone next login cancel").find("qq login: the next answer is cancel"), std::string::npos);
    // An empty user id is accepted and shown quoted, so an empty grant stays visible both in the
    // confirmation and in sns.
    EXPECT_NE(run("sns sina next login grant \"\"").find("sina login: the next answer is grant \"\""),
              std::string::npos);
    const std::string sns = run("sns");
    EXPECT_NE(sns.find("  next sina login: grant \"\"\n"), std::string::npos) << sns;
    // The refusal queued as cancel through the qzone name is listed under qq as refuse.
    EXPECT_NE(sns.find("  next qq login: refuse\n"), std::string::npos) << sns;
}

// An open id names the user's QQ login as its token does: the add-share form
// shows it masked in `sns`, and neither `requests` nor the log show it.
TEST_F(SocialShellTest, AQQOpenIdIsMaskedWhereverAFormIsShown) {
    startShell();
    TraceLog::log().setEnabled(true);
    passGuide();
    std::string all;
    // sns qzone linked yes links QQ without a login page; the share then goes through the MV
    // detail page's share button, the QQ空间 choice and the confirming alert.
    for (const char* line : {"wait 1.5", "sns qzone linked yes", "tab MV", "row 1", "wait 1", "tap DetailBottomBar_Share",
                             "tap QQ空间", "wait 1", "tap Alert_Sure_Green", "wait 0.6", "idle"})
        all += run(line);
    const std::string requests = run("requests"), sns = run("sns");
    const auto tokens = sh->service()->social().tokens(service::Network::QQ);
    ASSERT_EQ(tokens.size(), 1u);
    // The open id is the userId of the single QQ token.
    const std::string openId = tokens[0].userId;
    ASSERT_FALSE(openId.empty());
    EXPECT_NE(requests.find("/share/add_share  comment="), std::string::npos) << "the share was sent\n" << requests;
    EXPECT_EQ(requests.find(openId), std::string::npos) << requests;
    // requests leaves the openid field out entirely, not just its value.
    EXPECT_EQ(requests.find("openid="), std::string::npos) << requests;
    // sns shows the add-share form with the field present but masked.
    EXPECT_NE(sns.find("&openid=***&"), std::string::npos) << sns;
    TraceLog::log().flush();
    std::string logged;
    for (const auto& e : TraceLog::log().logEntries()) logged += e + "\n";
    // Neither the shell's answers nor the log entries may hold the open id.
    EXPECT_EQ((all + logged).find(openId), std::string::npos) << all << logged;
    TraceLog::log().setEnabled(false);
}

TEST_F(SocialShellTest, LinkingStoresALoginThatCredentialsListsByNameOnly) {
    startShell();
    passGuide();
    run("wait 1.5");
    // Before any linking, the protected store has no entries.
    EXPECT_NE(run("credentials").find("(the protected store is empty)"), std::string::npos);

    run("sns sina linked yes");
    const std::string names = run("credentials");
    // credentials prints entry names only; the sina login is stored under a name that starts with
    // SinaWeiboAuth.
    EXPECT_NE(names.find("SinaWeiboAuth."), std::string::npos) << names;
    EXPECT_NE(run("sns").find("sina linked yes"), std::string::npos);
    const auto issued = sh->service()->social().tokens(service::Network::Sina);
    ASSERT_EQ(issued.size(), 1u);
    // Linking without a login page issues a token for the same account that the login page test
    // types.
    EXPECT_EQ(issued[0].account, "weibo_tester");

    // The error code is queued as text and shown quoted.
    EXPECT_NE(run("sns sina next post error 20019").find("sina post: the next answer is error \"20019\""),
              std::string::npos);
    out.str("");
    // fine is not a post outcome, so the line fails and prints the valid outcomes of the post
    // step.
    EXPECT_FALSE(sh->execute("sns sina next post fine"));
    EXPECT_NE(out.str().find("post: success [FIELD=VALUE...], error CODE, server-error, drop, hold"), std::string::npos)
        << out.str();

    // Every network links with a login of its own; none of the tokens shows.
    for (const char* n : {"qzone", "tencent", "renren"}) run(std::string("sns ") + n + " linked yes");
    std::string shown = run("credentials") + run("sns");
    // The names come from the protected store listing and from sns; below, the test checks that no
    // token or open key value appears beside them.
    EXPECT_NE(shown.find("SNS_SET_QZONE_TOKEN"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SNS_SET_QWEIBO_OPENKEY"), std::string::npos) << shown;
    EXPECT_NE(shown.find("RenrenAuth."), std::string::npos) << shown;
    for (auto n : service::kAllNetworks)
        for (const auto& t : sh->service()->social().tokens(n)) {
            EXPECT_EQ(shown.find(t.token), std::string::npos);
            // find of an empty string returns 0, so an empty open key would always look found;
            // only non-empty ones are checked.
            if (!t.openKey.empty()) EXPECT_EQ(shown.find(t.openKey), std::string::npos);
        }

    for (const char* n : {"sina", "qzone", "tencent", "renren"}) run(std::string("sns ") + n + " linked no");
    // Unlinking each network removes its entries, which leaves the store empty again.
    EXPECT_NE(run("credentials").find("(the protected store is empty)"), std::string::npos);
    EXPECT_NE(run("sns").find("sina linked no"), std::string::npos);
}

TEST_F(SocialShellProgramTest, SharingAnMvReachesTheNetworksAndWeChat) {
    // The script shares MV 1 to sina and reads the social log, waits, links renren with a queued
    // share error 9 and shares again, then lists the defaults and shares to WeChat with the app
    // marked as installed.
    krmtest::KrmRun r = krm(KRM_PASS_GUIDE "wait 1.5\n"
                            "sns sina linked yes\n"
                            "tab MV\nrow 1\nwait 1\n"
                            "tap DetailBottomBar_Share\ntap 新浪微博\nwait 1\n"
                            "tap Alert_Sure_Green\n"
                            "wait 0.6\nidle\n"
                            "wait 0.3\n"
                            "sns\n"
                            "wait 3\n"
                            "sns renren linked yes\n"
                            "sns renren next share error 9\n"
                            "tap DetailBottomBar_Share\ntap 人人网\n"
                            "idle\n"
                            "wait 0.3\n"
                            "defaults\n"
                            "wechat installed yes\n"
                            "tap DetailBottomBar_Weixin\n"
                            "wechat\n"
                            "quit\n",
                            "--fresh");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first wait 0.3 after the sina share shows the success tip.
    EXPECT_NE(after(r.out, "wait 0.3").find("分享成功"), std::string::npos) << r.out;
    const std::string sns = after(r.out, "sns");
    EXPECT_NE(sns.find("sina linked yes"), std::string::npos) << sns;
    EXPECT_NE(sns.find(". sina post "), std::string::npos) << sns;
    // The posted status names the MV and its artist, and the text goes on to the video's address.
    EXPECT_NE(sns.find("status=我正在使用#汐·澜声坊 免流量客户端# 观看星光乐队 的《透明的约定 (Live)》"), std::string::npos)
        << sns;
    EXPECT_NE(sns.find(" http://www.krm.test/video/100001"), std::string::npos) << sns;
    // This reads past the renren share, whose queued error 9 is expected to show as this message.
    EXPECT_NE(after(r.out, "wait 0.3", 2).find("请不要重复分享"), std::string::npos) << r.out;
    // The markers are in the defaults; no token is.
    const std::string defaults = after(r.out, "defaults");
    for (const char* key : {"SNS_SET_SINA", "SNS_SET_SINA_APPKEY", "SNS_SET_RENREN", "SNS_SET_RENREN_APIKEY"})
        EXPECT_NE(defaults.find(key), std::string::npos) << key << defaults;
    // Tokens, and anything named like a protected store entry, stay out of the defaults; only the
    // linking markers and app keys are there.
    for (const char* secret : {"access_token", "SNS_SET_QZONE_TOKEN", "SNS_SET_QWEIBO_TOKEN", "Auth."})
        EXPECT_EQ(defaults.find(secret), std::string::npos) << secret << defaults;
    const std::string wechat = after(r.out, "wechat");
    // The WeChat share carries the same video id, 100001, as the posted link.
    EXPECT_NE(wechat.find("weixin/video?vid=100001&isXue=1"), std::string::npos) << wechat;
}

}  // namespace
