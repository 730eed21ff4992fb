/*
 * Runs the engine's HTTP client over real sockets against a small server living in the same
 * process, and checks what each kind of exchange delivers. A request made by `get` fills an
 * `Answer` through its callback, but only while `waitFor` ticks the Director, so the tests send,
 * tick and then compare. The client is one shared instance: its transport is set once for the
 * suite, and its limits are set before each test and put back afterwards. An `Answer` is captured
 * by reference and has to outlive every tick that could still deliver to it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CurlHttp.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

using namespace eng;
using namespace std::chrono_literals;

namespace {

// Binary mode keeps the image bytes untranslated, so they can be compared byte for byte with a
// received body. A file that cannot be opened reads as an empty string.
std::string readFixture(const char* name) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/services/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A tiny HTTP/1.0 server on 127.0.0.1 with an ephemeral port, one thread per connection.
// Paths: /png, /missing, /slow (answers only as the server stops, after 30 s at most), /big (200 KiB),
// /redirect/N (N hops to /png). A slow answer never comes within any wait of the tests, however
// loaded the machine: only a limit or an abort can end its exchange in time.
class LoopbackServer {
public:
    // The socket is bound and listening before the accepting thread starts, so `url` and `port`
    // are valid as soon as the constructor returns. A client connecting before the first poll
    // simply waits in the backlog.
    LoopbackServer() {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so several servers can run side by side.
        addr.sin_port = 0;
        ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // `bind` does not write the chosen port back into `addr`, hence the query before `_port`
        // is read.
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        ::listen(_listen, 16);
        _acceptor = std::thread([this] { acceptLoop(); });
    }
    // The order matters: the flag ends the accept loop within one 20 ms poll and a slow answer
    // within one 50 ms sleep. The acceptor is joined first because it is the thread that appends
    // to `_handlers`; after that the vector can be walked without a lock.
    ~LoopbackServer() {
        _stop = true;
        _acceptor.join();
        for (auto& t : _handlers) {
            t.join();
        }
        ::close(_listen);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    int port() const { return _port; }
    // How many /slow requests have come in.
    int slowAsked() const { return _slowAsked; }

private:
    void acceptLoop() {
        while (!_stop) {
            pollfd p{_listen, POLLIN, 0};
            // The short timeout lets the loop look at `_stop` again even if nobody connects. A
            // timeout (0) and an error (negative) both just go round again.
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            int fd = ::accept(_listen, nullptr, nullptr);
            if (fd >= 0) {
                _handlers.emplace_back([this, fd] { handle(fd); });
            }
        }
    }
    // Owns `fd` and closes it on both ways out. The close also tells an HTTP/1.0 client that the
    // body has ended.
    void handle(int fd) {
        std::string request;
        char buf[1024];
        // TCP may deliver the request in pieces, so it is collected until the blank line that ends
        // the headers. A peer that closes or fails before that gets no answer.
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buf, static_cast<size_t>(n));
        }
        // For "GET /png HTTP/1.1" the path starts at index 4 and the next space is at 8, so 8 - 4
        // = 4 characters are taken: "/png".
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        std::string head, body;
        if (path == "/png") {
            body = readFixture("red2x2.png");
            head = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n";
        } else if (path == "/slow") {
            // Counted before the wait, so a test can tell that the exchange is under way while it
            // is still unanswered.
            ++_slowAsked;
            for (int i = 0; i < 600 && !_stop; ++i) {
                std::this_thread::sleep_for(50ms);
            }
            body = "late";
            head = "HTTP/1.0 200 OK\r\n";
        } else if (path == "/big") {
            body.assign(200 * 1024, 'x');
            head = "HTTP/1.0 200 OK\r\n";  // no length: the cap must trip while reading
        } else if (path.rfind("/redirect/", 0) == 0) {
            // The prefix is 10 characters long, so the number starts there. "/redirect/3" leads to
            // "/redirect/2", then "/redirect/1", then "/png": three redirects in all.
            int hops = std::stoi(path.substr(10));
            head = "HTTP/1.0 302 Found\r\nLocation: " +
                   (hops <= 1 ? std::string("/png") : "/redirect/" + std::to_string(hops - 1)) + "\r\n";
        } else {
            body = "not here";
            head = "HTTP/1.0 404 Not Found\r\n";
        }
        if (path != "/big") {
            head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        }
        // MSG_NOSIGNAL turns a write to a client that has already hung up, as after a timeout or
        // an abort, into an error return; without it SIGPIPE would end the whole test process.
        std::string out = head + "\r\n" + body;
        ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        ::close(fd);
    }

    int _listen = -1;
    int _port = 0;
    // Both atomics are shared between the test's thread and the server's threads without a lock.
    std::atomic<bool> _stop{false};
    std::atomic<int> _slowAsked{0};
    std::thread _acceptor;
    std::vector<std::thread> _handlers;
};

// A status of -1 means that no callback ran, which keeps it apart from the 0 a failed exchange
// reports.
struct Answer {
    bool arrived = false;
    int status = -1;
    std::string body, error, tag;
};

class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HttpClient::getInstance()->setTransport(createCurlHttp()); }
    static void TearDownTestSuite() { HttpClient::getInstance()->setTransport(nullptr); }
    // Read and connect limits of one second let the timeout case end quickly. Plain HTTP has to be
    // allowed because the loopback server speaks no TLS.
    void SetUp() override {
        Director::getInstance()->reset();
        client()->resetLimits();
        client()->setAllowPlainHttp(true);
        client()->setTimeoutForConnect(1.f);
        client()->setTimeoutForRead(1.f);
        setLogToStderr(false);
    }
    void TearDown() override {
        client()->shutdown();
        client()->resetLimits();
        setLogToStderr(true);
    }
    static HttpClient* client() { return HttpClient::getInstance(); }

    // Sends a GET whose answer lands in `answer` (main thread only, like the game).
    static RefPtr<HttpRequest> get(const std::string& url, Answer& answer) {
        auto request = HttpRequest::create();
        request->setUrl(url);
        request->setTag("tag:" + url);
        // The body is copied out into the `Answer`, so the tests can look at it after the callback
        // has returned.
        request->setResponseCallback([&answer](HttpClient*, HttpResponse* r) {
            answer.arrived = true;
            answer.status = r->getResponseCode();
            answer.body.assign(r->getResponseData().begin(), r->getResponseData().end());
            answer.error = r->getErrorBuffer();
            answer.tag = r->getTag();
        });
        client()->send(request);
        return request;
    }
    // Ticks the director until `done` (a real socket is involved, so real time passes between polls).
    // The bound only stops a hang: a loaded machine may take seconds over a loopback exchange.
    template <typename F>
    static bool waitFor(F done, std::chrono::milliseconds limit = 30s) {
        // The condition is asked once more after the deadline, so one that came true in the last
        // tick still counts.
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
            Director::getInstance()->tick(1.f / 60);
        }
        return done();
    }
};

TEST_F(HttpTest, AnswersArriveOnTheMainThreadWithStatusBodyAndTag) {
    LoopbackServer server;
    Answer png, missing;
    get(server.url("/png"), png);
    get(server.url("/missing"), missing);
    EXPECT_FALSE(png.arrived) << "nothing is delivered outside a tick";
    ASSERT_TRUE(waitFor([&] { return png.arrived && missing.arrived; }));

    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.body, readFixture("red2x2.png"));
    EXPECT_EQ(png.tag, "tag:" + server.url("/png"));
    EXPECT_TRUE(png.error.empty());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not here");
}

TEST_F(HttpTest, FailuresAnswerStatusZeroWithAReason) {
    LoopbackServer server;
    client()->setMaxBodyBytes(64 * 1024);
    // A server is started and destroyed just to learn a port on which nothing listens any more.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    // `reason` is searched for as a fragment of the error text; "imeout" and "edirect" leave out
    // the first letter so that either capitalisation matches.
    struct Case {
        const char* name;
        std::string url;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"no server", "http://127.0.0.1:" + std::to_string(closedPort) + "/png", "connect"},
        {"slower than the limit", server.url("/slow"), "imeout"},
        {"body over the cap", server.url("/big"), "cap"},
        {"four redirects", server.url("/redirect/4"), "edirect"},
    };
    // Sized up front because each callback keeps a reference to its element; growing the vector
    // later would move the elements away from under them.
    std::vector<Answer> answers(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        get(cases[i].url, answers[i]);
    }
    ASSERT_TRUE(waitFor([&] { return answers.back().arrived; }));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(answers[i].arrived);
        EXPECT_EQ(answers[i].status, 0);
        EXPECT_TRUE(answers[i].body.empty());
        EXPECT_NE(answers[i].error.find(cases[i].reason), std::string::npos) << answers[i].error;
    }
}

// Three is the most that is followed: the failure cases above show a fourth redirect ending in
// status 0.
TEST_F(HttpTest, ThreeRedirectsAreFollowed) {
    LoopbackServer server;
    Answer answer;
    get(server.url("/redirect/3"), answer);
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, readFixture("red2x2.png"));
}

// Connecting to port 1 could also fail with status 0, so the error text is what shows that the
// plain request was refused.
TEST_F(HttpTest, PlainHttpIsRefusedUnlessAllowed) {
    client()->setAllowPlainHttp(false);
    Answer plain, other;
    get("http://127.0.0.1:1/png", plain);
    get("ftp://example.invalid/x", other);
    ASSERT_TRUE(waitFor([&] { return plain.arrived && other.arrived; }));
    EXPECT_EQ(plain.status, 0);
    EXPECT_NE(plain.error.find("plain HTTP"), std::string::npos) << plain.error;
    EXPECT_EQ(other.status, 0);
}

// The control request is sent last. Its arrival is the sign that the two before it have had their
// turn, so their silence means they were dropped.
TEST_F(HttpTest, AnswersForAGoneOwnerOrACancelledRequestAreDropped) {
    LoopbackServer server;
    Answer forGone, forCancelled, control;
    {
        RefPtr<Integer> owner = Integer::create(1);
        auto request = get(server.url("/png"), forGone);
        request->setOwner(owner.get());
    }  // the owner goes before the answer comes
    get(server.url("/png"), forCancelled)->cancel();
    get(server.url("/png"), control);
    ASSERT_TRUE(waitFor([&] { return control.arrived; }));
    EXPECT_FALSE(forGone.arrived);
    EXPECT_FALSE(forCancelled.arrived);
}

TEST_F(HttpTest, ShutdownAbortsTheRunningExchangeAndJoinsQuickly) {
    LoopbackServer server;
    client()->setTimeoutForRead(60.f);
    Answer slow, queued;
    get(server.url("/slow"), slow);
    get(server.url("/png"), queued);
    // The worker is inside the slow exchange once the server has its request.
    ASSERT_TRUE(waitFor([&] { return server.slowAsked() == 1; }));
    auto start = std::chrono::steady_clock::now();
    client()->shutdown();
    // Far below the 30 s the exchange would last and its 60 s limit, and roomy for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // These ticks give an answer left over from before the shutdown its chance to be delivered;
    // without them the two checks below would prove nothing.
    for (int i = 0; i < 5; ++i) {
        Director::getInstance()->tick(1.f / 60);
    }
    EXPECT_FALSE(slow.arrived);
    EXPECT_FALSE(queued.arrived);

    Answer after;  // the client works again after a shutdown
    get(server.url("/png"), after);
    ASSERT_TRUE(waitFor([&] { return after.arrived; }));
    EXPECT_EQ(after.status, 200);
}

}  // namespace
