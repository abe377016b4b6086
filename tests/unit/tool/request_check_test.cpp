// Who may ask the exporter.
#include <gtest/gtest.h>

#include "tool/serve/RequestCheck.h"

namespace gputune::tool {
namespace {

constexpr char kToken[] = "0123456789abcdef-token";

RequestCheck::Rules Loopback() {
    return {.address = {.host = "127.0.0.1", .port = 9835}, .paths = {"/", "/metrics", "/api/events"}};
}

RequestCheck::Rules WithToken() {
    RequestCheck::Rules rules = Loopback();
    rules.token = kToken;
    return rules;
}

RequestHead Get(std::string target = "/metrics") {
    return {.method = "GET", .target = std::move(target), .version = "1.1", .headers = {{"Host", "127.0.0.1:9835"}}};
}

RequestHead With(std::string_view name, std::string_view value) {
    RequestHead head = Get();
    head.headers.emplace_back(name, value);
    return head;
}

RequestHead ForHost(std::string_view host) {
    RequestHead head = Get();
    head.headers.front().second = host;
    return head;
}

// The status of the refusal; 0: the request is answered.
int Status(RequestHead const& head, RequestCheck::Rules rules = Loopback()) {
    std::optional<Refusal> const refusal = RequestCheck(std::move(rules)).Refuse(head);
    return refusal ? refusal->status : 0;
}

TEST(RequestCheck, RoutesAreAnswered) {
    EXPECT_EQ(Status(Get()), 0);
    EXPECT_EQ(Status(Get("/")), 0);
    RequestHead head = Get();
    head.method = "HEAD";
    EXPECT_EQ(Status(head), 0);
    head.version = "1.0";
    EXPECT_EQ(Status(head), 0);
}

TEST(RequestCheck, OtherPathsAreNot) {
    for (char const* const path :
         {"", "/metrics/", "//metrics", "/./metrics", "/x/../metrics", "/%6detrics", "/METRICS", "/metrics;x",
          "/metrics#x", "*", "metrics", "http://127.0.0.1:9835/metrics", "/..%2f..%2fwindows/win.ini", "/api",
          "/metrics%00"}) {
        EXPECT_EQ(Status(Get(path)), 404) << path;
    }
    EXPECT_EQ(Status(Get(std::string("/metrics\0", 9))), 404);
    EXPECT_EQ(Status(Get("/" + std::string(RequestCheck::kLongestTarget - 1, 'a'))), 404);
    EXPECT_EQ(Status(Get("/" + std::string(RequestCheck::kLongestTarget, 'a'))), 414);
}

TEST(RequestCheck, ThereAreNoParameters) {
    EXPECT_EQ(Status(Get("/metrics?")), 400);
    EXPECT_EQ(Status(Get("/metrics?x=1")), 400);
    EXPECT_EQ(Status(Get(std::string("/metrics?token=") + kToken), WithToken()), 400);
}

TEST(RequestCheck, OtherMethodsAreNotAnswered) {
    for (char const* const method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "CONNECT", "get", ""}) {
        RequestHead head = Get();
        head.method = method;
        EXPECT_EQ(Status(head), 405) << method;
    }
}

TEST(RequestCheck, OtherVersionsAreNotUnderstood) {
    for (char const* const version : {"0.9", "2.0", "1.2", "", "1.1 "}) {
        RequestHead head = Get();
        head.version = version;
        EXPECT_EQ(Status(head), 505) << version;
    }
}

TEST(RequestCheck, OnlyTheOwnHostIsAnswered) {
    EXPECT_EQ(Status(ForHost("localhost:9835")), 0);
    EXPECT_EQ(Status(ForHost("LocalHost:9835")), 0);
    for (char const* const host :
         {"evil.example:9835", "127.0.0.1", "127.0.0.1:9836", "127.0.0.1:09835", "localhost", "localhost.:9835",
          "localhost.evil.example:9835", "evil.example", "127.0.0.1.evil.example:9835", "x@127.0.0.1:9835",
          "[::1]:9835", "0x7f.0.0.1:9835", "127.1:9835", "2130706433:9835", "", ":9835", "127.0.0.1:9835 ",
          "127.0.0.1:9835,evil.example", "192.168.1.7:9835"}) {
        EXPECT_EQ(Status(ForHost(host)), 403) << host;
    }
}

TEST(RequestCheck, OneHostIsNeeded) {
    RequestHead head = Get();
    head.headers.clear();
    EXPECT_EQ(Status(head), 400);
    EXPECT_EQ(Status(With("Host", "127.0.0.1:9835")), 400);
    EXPECT_EQ(Status(With("hOST", "evil.example")), 400);
}

TEST(RequestCheck, PortOfTheWebMayBeLeftOut) {
    RequestCheck::Rules rules = Loopback();
    rules.address.port = 80;
    EXPECT_EQ(Status(ForHost("127.0.0.1"), rules), 0);
    EXPECT_EQ(Status(ForHost("localhost:80"), rules), 0);
    EXPECT_EQ(Status(ForHost("127.0.0.1:9835"), rules), 403);
}

TEST(RequestCheck, AddressesOfIpv6StandInBrackets) {
    RequestCheck::Rules rules = Loopback();
    rules.address.host = "::1";
    EXPECT_EQ(Status(ForHost("[::1]:9835"), rules), 0);
    EXPECT_EQ(Status(ForHost("localhost:9835"), rules), 0);
    EXPECT_EQ(Status(ForHost("::1:9835"), rules), 403);
    EXPECT_EQ(Status(ForHost("[::2]:9835"), rules), 403);
}

TEST(RequestCheck, InANetworkTheMachinesNamesCountAndLocalhostDoesNot) {
    RequestCheck::Rules rules = Loopback();
    rules.address.host = "192.168.1.7";
    rules.names = {"Workstation-7", "workstation-7.example.org"};
    EXPECT_EQ(Status(ForHost("192.168.1.7:9835"), rules), 0);
    EXPECT_EQ(Status(ForHost("workstation-7:9835"), rules), 0);
    EXPECT_EQ(Status(ForHost("Workstation-7.example.org:9835"), rules), 0);
    EXPECT_EQ(Status(ForHost("localhost:9835"), rules), 403);
    EXPECT_EQ(Status(ForHost("192.168.1.8:9835"), rules), 403);
}

TEST(RequestCheck, OnAllAddressesAnyInFiguresCounts) {
    RequestCheck::Rules rules = Loopback();
    rules.address.host = "0.0.0.0";
    rules.names = {"workstation"};
    for (char const* const host : {"192.168.1.7:9835", "10.0.0.1:9835", "[fe80::1]:9835", "workstation:9835"}) {
        EXPECT_EQ(Status(ForHost(host), rules), 0) << host;
    }
    for (char const* const host : {"evil.example:9835", "192.168.1.7:80", "1.2.3.4.example:9835", "1.2.3:9835",
                                   "1.2.3.256:9835", "01.2.3.4:9835", "[evil.example]:9835", "[]:9835"}) {
        EXPECT_EQ(Status(ForHost(host), rules), 403) << host;
    }
}

TEST(RequestCheck, OtherSitesMayNotAsk) {
    EXPECT_EQ(Status(With("Origin", "http://127.0.0.1:9835")), 0);
    for (char const* const origin : {"http://evil.example", "null", "", "https://127.0.0.1:9835", "http://127.0.0.1",
                                     "http://127.0.0.1:9836", "http://localhost:9835"}) {
        EXPECT_EQ(Status(With("Origin", origin)), 403) << origin;
    }
    EXPECT_EQ(Status(With("Sec-Fetch-Site", "same-origin")), 0);
    EXPECT_EQ(Status(With("Sec-Fetch-Site", "none")), 0);
    for (char const* const site : {"cross-site", "same-site", "", "Same-Origin"}) {
        EXPECT_EQ(Status(With("Sec-Fetch-Site", site)), 403) << site;
    }
    RequestHead twice = With("Origin", "http://127.0.0.1:9835");
    twice.headers.emplace_back("origin", "http://evil.example");
    EXPECT_EQ(Status(twice), 403);
    twice = With("Sec-Fetch-Site", "none");
    twice.headers.emplace_back("Sec-Fetch-Site", "cross-site");
    EXPECT_EQ(Status(twice), 403);
}

TEST(RequestCheck, RequestsHaveNoBody) {
    EXPECT_EQ(Status(With("Content-Length", "0")), 0);
    EXPECT_EQ(Status(With("Content-Length", "1")), 400);
    EXPECT_EQ(Status(With("Content-Length", "00")), 400);
    EXPECT_EQ(Status(With("Transfer-Encoding", "chunked")), 400);
    EXPECT_EQ(Status(With("transfer-encoding", "identity")), 400);
    RequestHead twice = With("Content-Length", "0");
    twice.headers.emplace_back("Content-Length", "0");
    EXPECT_EQ(Status(twice), 400);
}

TEST(RequestCheck, TooManyHeadersAreRefused) {
    RequestHead head = Get();
    while (head.headers.size() < RequestCheck::kMostHeaders) {
        head.headers.emplace_back("X", "1");
    }
    EXPECT_EQ(Status(head), 0);
    head.headers.emplace_back("X", "1");
    EXPECT_EQ(Status(head), 431);
}

TEST(RequestCheck, TokenIsNeededWhereThereIsOne) {
    std::string const bearer = std::string("Bearer ") + kToken;
    EXPECT_EQ(Status(Get(), WithToken()), 401);
    EXPECT_EQ(Status(Get("/nothing"), WithToken()), 401);
    EXPECT_EQ(Status(With("Authorization", bearer), WithToken()), 0);
    EXPECT_EQ(Status(With("authorization", "bearer " + std::string(kToken)), WithToken()), 0);
    // "x:" and the token, as a browser sends it; then with a name that is longer, and with the token as the name.
    EXPECT_EQ(Status(With("Authorization", "Basic eDowMTIzNDU2Nzg5YWJjZGVmLXRva2Vu"), WithToken()), 0);
    EXPECT_EQ(Status(With("Authorization", "Basic bmFtZTowMTIzNDU2Nzg5YWJjZGVmLXRva2Vu"), WithToken()), 0);
    EXPECT_EQ(Status(With("Authorization", "Basic MDEyMzQ1Njc4OWFiY2RlZi10b2tlbjo="), WithToken()), 401);
    for (std::string const& value :
         {std::string(), std::string(kToken), std::string("Bearer"), std::string("Bearer "),
          "Bearer  " + std::string(kToken), bearer + "x", bearer.substr(0, bearer.size() - 1), bearer + kToken,
          std::string("Bearer 1123456789abcdef-token"), "Basic " + std::string(kToken),
          std::string("Basic eDowMTIzNDU2Nzg5YWJjZGVmLXRva2V!"), std::string("Digest ") + kToken}) {
        EXPECT_EQ(Status(With("Authorization", value), WithToken()), 401) << value;
    }
    RequestHead twice = With("Authorization", bearer);
    twice.headers.emplace_back("Authorization", "Bearer x");
    EXPECT_EQ(Status(twice, WithToken()), 401);
}

TEST(RequestCheck, TokenDoesNotOpenTheDoorToOtherSites) {
    std::string const bearer = std::string("Bearer ") + kToken;
    RequestHead head = With("Authorization", bearer);
    head.headers.front().second = "evil.example:9835";
    EXPECT_EQ(Status(head, WithToken()), 403);
    head = With("Authorization", bearer);
    head.headers.emplace_back("Sec-Fetch-Site", "cross-site");
    EXPECT_EQ(Status(head, WithToken()), 403);
}

TEST(RequestCheck, ReasonsRepeatNothingOfTheRequest) {
    std::optional<Refusal> const refusal = RequestCheck(Loopback()).Refuse(ForHost("<script>evil</script>"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->reason.find("evil"), std::string::npos);
}

TEST(ServeToken, IsLongEnoughAndVisible) {
    EXPECT_TRUE(IsUsableToken("0123456789abcdef"));
    EXPECT_FALSE(IsUsableToken("0123456789abcde"));
    EXPECT_TRUE(IsUsableToken(std::string(256, 'x')));
    EXPECT_FALSE(IsUsableToken(std::string(257, 'x')));
    EXPECT_FALSE(IsUsableToken("0123456789 abcdef"));
    EXPECT_FALSE(IsUsableToken("0123456789abcdef\n"));
    EXPECT_FALSE(IsUsableToken("0123456789abcdef\xC3\xA9"));
}

TEST(ListenAddress, IsReadAndWritten) {
    for (char const* const text : {"127.0.0.1:9835", "0.0.0.0:80", "192.168.1.7:0", "[::1]:9835", "[::]:65535"}) {
        std::optional<ListenAddress> const address = ParseListenAddress(text);
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(address->Text(), text);
    }
    EXPECT_EQ(ParseListenAddress("localhost:1")->Text(), "127.0.0.1:1");
    for (char const* const text :
         {"", "9835", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1", "127.0.0.1:+1", "127.0.0.1:080",
          "127.0.0:1", "127.0.0.1.1:1", "127.0.0.256:1", "::1:9835", "[::1]", "[]:1", "[x::]:1", "example.org:1",
          "127.0.0.1:9835 ", "010.0.0.1:1", "*:1"}) {
        EXPECT_FALSE(ParseListenAddress(text)) << text;
    }
}

TEST(ListenAddress, KnowsWhoReachesIt) {
    EXPECT_TRUE(ParseListenAddress("127.0.0.1:1")->IsLoopback());
    EXPECT_TRUE(ParseListenAddress("127.9.9.9:1")->IsLoopback());
    EXPECT_TRUE(ParseListenAddress("[::1]:1")->IsLoopback());
    EXPECT_FALSE(ParseListenAddress("0.0.0.0:1")->IsLoopback());
    EXPECT_FALSE(ParseListenAddress("[::]:1")->IsLoopback());
    EXPECT_FALSE(ParseListenAddress("128.0.0.1:1")->IsLoopback());
    EXPECT_TRUE(ParseListenAddress("0.0.0.0:1")->IsAny());
    EXPECT_TRUE(ParseListenAddress("[::]:1")->IsAny());
    EXPECT_FALSE(ParseListenAddress("127.0.0.1:1")->IsAny());
}

}  // namespace
}  // namespace gputune::tool
