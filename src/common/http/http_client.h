#pragma once
// The module's one HTTP client (libcurl): the registry query, the Visilog SOAP call and the
// trip-monitoring REST calls all go through `perform`.
//
// What every request gets, whoever builds it:
//  - only http and https; the server's certificate and name verified; no proxy taken from
//    the environment; no compressed answers (no decompression bombs);
//  - one time-out for the whole request, redirects included;
//  - the caller's `onWait` called every few tens of milliseconds while waiting, so a window
//    keeps repainting;
//  - no redirect followed, unless the request allows those that stay on the same host (a
//    bearer token or a password never travels to another server);
//  - an answer body larger than `maxBodyBytes` is refused with a clear reason;
//  - an HTTP status is data: 201, 202, 400 or 500 come back as a Response; only a request
//    that got no complete answer is an Error;
//  - no password, token or request body is ever copied into an error text.
//
//   http::Request r;
//   r.method = http::Method::Post;
//   r.url = base + "/rotas/" + http::encodeComponent(id);
//   r.setJson(body);
//   r.bearerToken = token;
//   r.serviceName = "serviço Ravex";
//   r.onWait = [&ui] { ui.processEvents(); };
//   const http::Outcome o = http::perform(r);
//   if (!o) show(o.error().message); else use(o.response().status, o.response().body);
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zepra::http {

enum class Method { Get, Post, Put, Patch, Delete };

/// "GET", "POST", …
const char* methodName(Method m);

using Fields = std::vector<std::pair<std::string, std::string>>;

/// Which redirects `perform` follows.
enum class Redirects {
    None,      ///< a 3xx answer is returned as it came
    SameHost,  ///< followed while they stay on the same host (http -> https allowed, never back)
};

struct BasicCredentials {
    std::string user;
    std::string password;
};

struct Request {
    Method method = Method::Get;
    /// Absolute http:// or https:// address; query values already encoded (encodeComponent).
    /// Credentials inside the address ("user:pass@host") are refused.
    std::string url;
    /// Extra request headers, sent in this order.
    Fields headers;
    /// Raw body (any method, GET included); sent with `contentType` when that is not empty.
    std::string body;
    std::string contentType;

    /// Basic authentication, sent with the first request (no challenge round).
    std::optional<BasicCredentials> basic;
    /// Bearer authentication ("Authorization: Bearer …"); not together with `basic`.
    std::string bearerToken;

    /// Longest time the whole request may take, connection and redirects included.
    long timeoutMs = 10000;
    /// Largest answer body accepted.
    std::size_t maxBodyBytes = 8u * 1024u * 1024u;
    Redirects redirects = Redirects::None;
    int maxRedirects = 5;
    /// Certificate authorities to trust instead of the system's (a PEM file); empty: system.
    std::string caFile;

    /// Called repeatedly while the request waits (a window processes its pending events
    /// there). An exception thrown by it ends the request and reaches the caller.
    std::function<void()> onWait;
    /// How the peer is named in error texts ("serviço NF-e", "serviço Visilog").
    std::string serviceName = "serviço";

    /// JSON body ("application/json").
    void setJson(std::string json);
    /// Form body ("application/x-www-form-urlencoded"), fields in order.
    void setForm(const Fields& fields);
};

struct Response {
    long status = 0;
    /// "HTTP/1.1 201 Created", control characters removed.
    std::string statusLine;
    /// Headers of the final answer, in order, names as sent.
    Fields headers;
    std::string body;
    /// Content-Type as sent, empty when none.
    std::string contentType;
    /// Address of the final answer (differs from the request's after a followed redirect).
    std::string url;

    /// First header of that name (case-insensitive); nullopt when absent.
    std::optional<std::string> header(std::string_view name) const;
    /// The body as text: UTF-8 when it is valid UTF-8 or the charset says so, else
    /// Windows-1252.
    QString text() const;
};

enum class ErrorKind {
    InvalidRequest,  ///< refused before anything was sent (address, header, auth)
    Resolve,         ///< host name not found
    Connect,         ///< connection refused or unreachable
    Timeout,         ///< the whole-request time-out passed
    Tls,             ///< TLS handshake or certificate failure
    TooLarge,        ///< the answer body passed maxBodyBytes
    Redirect,        ///< a redirect that may not be followed, or too many of them
    Transfer,        ///< any other failure before a complete answer
};

struct Error {
    ErrorKind kind = ErrorKind::Transfer;
    /// The reason shown to the user (Portuguese), without credentials or the request body.
    std::string message;
};

/// A Response or the Error that kept it from arriving.
class Outcome {
public:
    Outcome(Response r) : v_(std::move(r)) {}
    Outcome(Error e) : v_(std::move(e)) {}

    bool ok() const noexcept { return v_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }
    /// The answer; throws std::logic_error when there is none.
    const Response& response() const;
    Response& response();
    /// The failure; throws std::logic_error when the request got an answer.
    const Error& error() const;

private:
    std::variant<Response, Error> v_;
};

/// Connections, TLS sessions and name look-ups kept from one request to the next, so the calls
/// of an operation to one platform pay the connection and the TLS handshake once (HTTP
/// keep-alive). A kept connection the server closed meanwhile is noticed and replaced; one
/// that failed or timed out is never reused. Used by one thread at a time; a request made
/// through a session already busy (from `onWait`) runs on a connection of its own.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Connections opened by the requests made through this session.
    long connectionsOpened() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    friend Outcome perform(const Request& request, Session& session);
};

/// Runs the request on the calling thread, calling `onWait` while it waits, on a connection
/// of its own closed at the end.
Outcome perform(const Request& request);
/// The same through the session's kept connections.
Outcome perform(const Request& request, Session& session);

/// Percent-encoding of a value put into an address (a path segment or a query value): every
/// byte but the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) is escaped. Texts are
/// encoded as UTF-8.
std::string encodeComponent(std::string_view value);
std::string encodeComponent(const QString& value);

/// application/x-www-form-urlencoded text of the fields ("a=1&b=x+y").
std::string encodeForm(const Fields& fields);

/// Bytes as text: UTF-8 when valid or when `contentType` declares charset=utf-8, else
/// Windows-1252.
QString decodeText(std::string_view bytes, std::string_view contentType);

// ---- pieces of the answer handling, exposed for tests and fuzzing ----------------------

/// One received header line: true with name and value (trimmed) for "Name: value"; false
/// for the status line, an empty line or a malformed one.
bool parseHeaderLine(std::string_view line, std::string& name, std::string& value);
/// Status code of a status line ("HTTP/1.1 204 No Content" -> 204); 0 when it is none.
long parseStatusLine(std::string_view line);
/// Whether a redirect from `from` to `to` (absolute addresses) stays on the same host:
/// same host name (case-insensitive) and either the same scheme and port or http -> https.
bool sameHostRedirect(std::string_view from, std::string_view to);

} // namespace zepra::http
