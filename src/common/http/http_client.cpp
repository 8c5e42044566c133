/*
 * Sends HTTP requests through libcurl and returns either a response or an error with a message for
 * the user. perform() validates the request, borrows the session's handles and runs exchange()
 * once per hop, deciding itself whether a redirect may be followed. The callbacks fill the
 * response while exchange() drives the transfer and lets the caller's onWait run between polls.
 * Errors are built through fail(), which strips the request's secrets from the text. The rest
 * encodes forms, decodes text and parses header lines, status lines and addresses for these steps
 * and for callers.
 */
#include "http_client.h"

#include <QStringDecoder>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zepra::http {
namespace {

using Clock = std::chrono::steady_clock;

// How often the caller's onWait runs while nothing arrives.
constexpr int PollIntervalMs = 40;

void initCurl() {
    // libcurl's global set-up must not run twice at once, so threads that arrive together wait
    // here for the first one to finish. It has to come before the first handle is created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds ASCII only, so the result does not depend on the locale and UTF-8 bytes pass unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The result is a view into the same characters, so it lives no longer than the caller's buffer.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The punctuation HTTP allows in a header name besides letters and digits; space and colon are
    // not among them.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// A header value or credential that cannot start a new header line.
bool isSingleLine(std::string_view s) {
    // The explicit length 3 keeps the NUL in the search set; built from the literal alone, the
    // view would stop before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Drops control characters, tab included, so "a\tb" becomes "ab". The cast to unsigned matters
// where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative and be dropped too.
std::string withoutControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

// ---- addresses -------------------------------------------------------------------------

struct UrlParts {
    std::string scheme, host, port;
    bool hasUserInfo = false;
};

using CurlUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Reads one part of a parsed address as an own string and frees libcurl's copy. A part that is
// absent gives an empty string, the same as one that is present but empty.
std::string urlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* p = nullptr;
    if (curl_url_get(u, part, &p, flags) != CURLUE_OK || !p) return {};
    std::string s(p);
    curl_free(p);
    return s;
}

// Splits an address with libcurl's own parser, so the checks here see the same host that the
// transfer will use. Scheme and host are lowered for plain comparison. Without a scheme the
// address is refused, since no flag lets libcurl guess one.
std::optional<UrlParts> parseUrl(std::string_view url) {
    // c_str() below would end at an embedded NUL, and a shortened address would be checked instead
    // of the one given.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    CurlUrl u(curl_url(), curl_url_cleanup);
    if (!u) return std::nullopt;
    const std::string text(url);
    if (curl_url_set(u.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts p;
    p.scheme = urlPart(u.get(), CURLUPART_SCHEME);
    for (auto& c : p.scheme) c = lower(c);
    p.host = urlPart(u.get(), CURLUPART_HOST);
    for (auto& c : p.host) c = lower(c);
    p.port = urlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    p.hasUserInfo = !urlPart(u.get(), CURLUPART_USER).empty() ||
                    !urlPart(u.get(), CURLUPART_PASSWORD).empty();
    return p;
}

// ---- error texts -----------------------------------------------------------------------

// Secrets of the request that must never appear in a text shown to the user.
std::string redact(std::string message, const Request& req) {
    // The views point into the request, so nothing secret is copied. The body counts as a secret
    // as a whole: a fragment of it quoted in a message is not replaced.
    std::vector<std::string_view> secrets;
    if (req.basic) secrets.push_back(req.basic->password);
    secrets.push_back(req.bearerToken);
    secrets.push_back(req.body);
    for (std::string_view s : secrets) {
        // shorter values cannot be told apart from ordinary words
        if (s.size() < 4) continue;
        // The search resumes at the same position after a replacement. It still ends, because
        // "***" is shorter than the four characters a secret has at least, so the message shrinks
        // each time.
        for (size_t p = message.find(s); p != std::string::npos; p = message.find(s, p))
            message.replace(p, s.size(), "***");
    }
    return message;
}

// The one place here that builds an Error, so that redaction cannot be forgotten by a caller.
Error fail(const Request& req, ErrorKind kind, std::string message) {
    return Error{kind, redact(std::move(message), req)};
}

Error invalidAddress(const Request& req) {
    return fail(req, ErrorKind::InvalidRequest,
                "Endereço do " + req.serviceName + " inválido: só http e https são aceitos.");
}

// Maps a libcurl code to an error kind and message. The detail must not be null; when it is empty,
// libcurl's general text for the code is used instead. The timeout message quotes the request's
// whole limit, not what was left for the failing hop.
Error curlFailure(const Request& req, CURLcode code, const char* detail) {
    const std::string d = withoutControls(*detail ? detail : curl_easy_strerror(code));
    const std::string& s = req.serviceName;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return fail(req, ErrorKind::Timeout, "Tempo esgotado aguardando a resposta do " + s + " (" +
                                                 std::to_string(req.timeoutMs) + " ms).");
    case CURLE_COULDNT_CONNECT:
        return fail(req, ErrorKind::Connect, "Não foi possível conectar ao " + s + ": " + d);
    case CURLE_COULDNT_RESOLVE_HOST:
        return fail(req, ErrorKind::Resolve, "Endereço do " + s + " não encontrado: " + d);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
        return fail(req, ErrorKind::Tls, "Conexão segura com o " + s + " recusada: " + d);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return invalidAddress(req);
    default:
        return fail(req, ErrorKind::Transfer, "Falha na comunicação com o " + s + ": " + d);
    }
}

// Whole megabytes are shown as such and other limits in bytes: 10485760 gives "10 MB", 1500 gives
// "1500 bytes".
Error tooLarge(const Request& req) {
    const double mb = static_cast<double>(req.maxBodyBytes) / (1024.0 * 1024.0);
    char limite[32];
    if (req.maxBodyBytes % (1024 * 1024) == 0)
        std::snprintf(limite, sizeof limite, "%.0f MB", mb);
    else
        std::snprintf(limite, sizeof limite, "%zu bytes", req.maxBodyBytes);
    return fail(req, ErrorKind::TooLarge,
                "A resposta do " + req.serviceName + " passou do limite de " + limite +
                    " e foi descartada.");
}

// ---- one exchange ----------------------------------------------------------------------

struct Exchange {
    const Request* req;
    Response* response;
    bool tooLarge = false;
};

// Appends a piece of the body as it arrives. The limit is tested before appending, so the stored
// body never exceeds maxBodyBytes. The flag tells exchange() that the write error was caused here.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const size_t bytes = size * n;
    if (x->response->body.size() + bytes > x->req->maxBodyBytes) {
        x->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    x->response->body.append(data, bytes);
    return bytes;
}

// Called by libcurl for each header line, status line and the closing blank line included; the
// blank one matches neither branch and is skipped.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const std::string_view line(data, size * n);
    std::string name, value;
    if (parseStatusLine(line) != 0) {
        // a new answer begins (the real one after a "100 Continue")
        x->response->statusLine = withoutControls(trim(line));
        x->response->headers.clear();
    } else if (parseHeaderLine(line, name, value)) {
        x->response->headers.emplace_back(std::move(name), std::move(value));
    }
    // Anything but the full count would make libcurl abort the transfer, so lines that cannot be
    // parsed are accepted and ignored.
    return size * n;
}

// Takes the easy handle off the multi handle however the exchange ends (onWait may throw).
struct Attached {
    CURLM* multi;
    CURL* easy;
    ~Attached() { curl_multi_remove_handle(multi, easy); }
};

// One request/answer over the network, no redirect followed; `remaining` bounds it. A 3xx
// answer's absolute Location goes to `redirectTarget`.
// The handles come from the session: every option is set again here, only the connections,
// the TLS sessions and the name look-ups carry over. New connections opened add to `connects`.
Outcome exchange(const Request& req, const Request& hop, long remainingMs, std::string& redirectTarget,
                 CURLM* multi, CURL* h, std::atomic<long>& connects) {
    redirectTarget.clear();
    // Clears what the previous exchange set, including pointers to its local error buffer, header
    // list and callback data, which no longer exist.
    curl_easy_reset(h);
    Response response;
    Exchange x{&req, &response};
    char errbuf[CURL_ERROR_SIZE] = {};

    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) { list = curl_slist_append(list, line.c_str()); };
    // libcurl's notation for a header with an empty value is "Name;". Written as "Name:", it would
    // remove the header instead of sending it.
    for (const auto& [name, value] : hop.headers) add(value.empty() ? name + ";" : name + ": " + value);
    if (!hop.bearerToken.empty()) add("Authorization: Bearer " + hop.bearerToken);
    // with no type of ours, none at all: libcurl would call any body a form
    if (!hop.contentType.empty()) add("Content-Type: " + hop.contentType);
    else add("Content-Type:");
    add("Expect:");  // no "100-continue" round trip before a body
    // libcurl keeps the pointer and does not copy the list, so it must stay alive until the handle
    // has left the multi handle. Attached is declared later and is therefore destroyed first.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);

    curl_easy_setopt(h, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // perform() follows redirects itself, so each target passes sameHostRedirect() before anything
    // is sent there. With this off, libcurl still reports the target, which is read after the
    // transfer.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty caFile leaves libcurl's default certificate store in use.
    if (!req.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, req.caFile.c_str());
    // What is left of the request's total time, not a fresh limit per hop. It must be above zero,
    // because libcurl reads 0 as no limit at all; perform() checks that before calling.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, remainingMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, remainingMs);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process when
    // several threads are running.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
    // Refuses an answer at once when its announced length is over the limit. onBody() covers
    // answers that announce none.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.maxBodyBytes));
    // The body is kept as the peer sent it, so maxBodyBytes counts the bytes received.
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // the peer is reached the way its settings say, never through an environment proxy
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    if (hop.basic) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, hop.basic->user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, hop.basic->password.c_str());
    }

    // libcurl sends a request again by itself when a kept connection dies before any byte of
    // the answer: a POST or PATCH the peer already carried out would be done twice, so these go
    // on a connection of their own (the next calls may still reuse it)
    const bool naoRepetivel = hop.method == Method::Post || hop.method == Method::Patch;
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, naoRepetivel ? 1L : 0L);

    switch (hop.method) {
    case Method::Get: curl_easy_setopt(h, CURLOPT_HTTPGET, 1L); break;
    case Method::Post: curl_easy_setopt(h, CURLOPT_POST, 1L); break;
    default: break;
    }
    // PUT, PATCH and DELETE only replace the method word; whether a body goes along is decided
    // below.
    if (hop.method != Method::Get && hop.method != Method::Post)
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, methodName(hop.method));
    // A POST sets its body even when it is empty: without these fields libcurl would ask its read
    // callback for data, by default from standard input.
    if (!hop.body.empty() || hop.method == Method::Post) {
        // Setting post fields turns the request into a POST, so a GET with a body needs its method
        // word put back.
        if (hop.method == Method::Get) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
        // The explicit size lets the body hold NUL bytes. libcurl does not copy the data, so
        // hop.body must stay unchanged until the transfer ends.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(hop.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, hop.body.data());
    }

    if (curl_multi_add_handle(multi, h) != CURLM_OK)
        return fail(req, ErrorKind::Transfer, "Falha na comunicação com o " + req.serviceName +
                                                  ": libcurl indisponível.");
    CURLcode code = CURLE_OK;
    {
        // Detached at the end of this block, since the same easy handle is added again for the
        // next hop.
        Attached attached{multi, h};
        // Advances the transfer, then waits for network activity or the poll interval, whichever
        // comes first. onWait therefore runs before each wait, more often while data is arriving,
        // and not at all if the first step already finishes.
        for (;;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                return fail(req, ErrorKind::Transfer, "Falha na comunicação com o " + req.serviceName + ".");
            if (!running) break;
            if (req.onWait) req.onWait();
            curl_multi_poll(multi, nullptr, 0, PollIntervalMs, nullptr);
        }
        int left = 0;
        // The result has to be read while the handle is still attached, as the message does not
        // survive its removal.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) code = msg->data.result;
    }
    long opened = 0;
    // Counted before the result is examined, so connections opened by a failed exchange are
    // included. A reused connection adds 0.
    if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK) connects += opened;

    // Must come before the general check: a body stopped by onBody() ends as a write error and
    // would be reported as a plain transfer failure.
    if (x.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return tooLarge(req);
    if (code != CURLE_OK) return curlFailure(req, code, errbuf);

    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    const char* type = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    const char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.url = effective;
    if (response.statusLine.empty()) response.statusLine = "HTTP " + std::to_string(response.status);
    if (response.status >= 300 && response.status < 400) {
        const char* target = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
            redirectTarget = target;
    }
    return response;
}

// Whether the authority part of an address ("//user:pass@host") names a user.
bool authorityHasUser(std::string_view url) {
    const size_t start = url.find("://");
    if (start == std::string_view::npos) return false;
    const std::string_view rest = url.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#")).find('@') != std::string_view::npos;
}

// Returns the first problem found, or nothing when the request may be sent. It needs no session,
// so a refused request opens no connection.
std::optional<Error> validate(const Request& req) {
    if (authorityHasUser(req.url))
        return fail(req, ErrorKind::InvalidRequest,
                    "Endereço do " + req.serviceName + " inválido: credenciais no endereço não são aceitas.");
    const size_t start = req.url.find("://");
    // "http:///x" would otherwise be read as the host "x"
    if (start != std::string::npos && req.url.compare(start + 3, 1, "/") == 0) return invalidAddress(req);
    const auto parts = parseUrl(req.url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty())
        return invalidAddress(req);
    // Names must be HTTP tokens and values must fit on one line, because both are joined into raw
    // header lines in exchange().
    for (const auto& [name, value] : req.headers)
        if (!isToken(name) || !isSingleLine(value))
            return fail(req, ErrorKind::InvalidRequest,
                        "Cabeçalho inválido na requisição ao " + req.serviceName + ": " +
                            (isToken(name) ? name : withoutControls(name)));
    if (!isSingleLine(req.contentType))
        return fail(req, ErrorKind::InvalidRequest,
                    "Tipo de conteúdo inválido na requisição ao " + req.serviceName + ".");
    // Both would claim the Authorization header: the token is added as a header line while libcurl
    // writes the basic one.
    if (req.basic && !req.bearerToken.empty())
        return fail(req, ErrorKind::InvalidRequest,
                    "Requisição ao " + req.serviceName + " com duas autenticações (básica e token).");
    if (!isSingleLine(req.bearerToken) ||
        (req.basic && (req.basic->user.find('\0') != std::string::npos ||
                       req.basic->password.find('\0') != std::string::npos)))
        return fail(req, ErrorKind::InvalidRequest,
                    "Credenciais inválidas na requisição ao " + req.serviceName + ".");
    // Zero would mean "no limit" to libcurl rather than "at once".
    if (req.timeoutMs <= 0)
        return fail(req, ErrorKind::InvalidRequest,
                    "Tempo limite inválido na requisição ao " + req.serviceName + ".");
    return std::nullopt;
}

} // namespace

const char* methodName(Method m) {
    switch (m) {
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    case Method::Put: return "PUT";
    case Method::Patch: return "PATCH";
    case Method::Delete: return "DELETE";
    }
    return "GET";
}

// Sets body and content type only; the method stays as the caller chose it, and a GET would carry
// the body too.
void Request::setJson(std::string json) {
    body = std::move(json);
    contentType = "application/json";
}

void Request::setForm(const Fields& fields) {
    body = encodeForm(fields);
    contentType = "application/x-www-form-urlencoded";
}

// Header names compare without regard to case. When a name is repeated, the first one received is
// returned.
std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

QString Response::text() const { return decodeText(body, contentType); }

// Asking for the response of a failed request is a programming error, hence an exception; test
// ok() first. error() applies the same rule the other way round.
const Response& Outcome::response() const {
    if (!ok()) throw std::logic_error("http: pedido sem resposta: " + std::get<Error>(v_).message);
    return std::get<Response>(v_);
}

Response& Outcome::response() {
    if (!ok()) throw std::logic_error("http: pedido sem resposta: " + std::get<Error>(v_).message);
    return std::get<Response>(v_);
}

const Error& Outcome::error() const {
    if (ok()) throw std::logic_error("http: o pedido teve resposta");
    return std::get<Error>(v_);
}

// The multi handle owns the connections kept for reuse, and the easy handle is set up afresh for
// each exchange. Both stay null until the first perform(). The counter is atomic because
// connectionsOpened() reads it without taking the lock.
struct Session::Impl {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi{nullptr, curl_multi_cleanup};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy{nullptr, curl_easy_cleanup};
    std::mutex busy;
    std::atomic<long> connections{0};
};

Session::Session() : d_(std::make_unique<Impl>()) {}

// the connections kept live in the multi handle: the easy one goes first
Session::~Session() {
    d_->easy.reset();
    d_->multi.reset();
}

long Session::connectionsOpened() const noexcept { return d_->connections.load(); }

// Uses a session of its own, so its connections close on return and the next call starts with a
// new one. Pass a Session to reuse them.
Outcome perform(const Request& req) {
    Session own;
    return perform(req, own);
}

// Runs a request with its redirects and returns the last answer or the first error. An HTTP status
// such as 404 is still an answer, not an error.
Outcome perform(const Request& req, Session& session) {
    if (auto problem = validate(req)) return *problem;
    Session::Impl& s = *session.d_;
    std::unique_lock<std::mutex> inUse(s.busy, std::try_to_lock);
    if (!inUse) {
        // called again from the waiting request's onWait: its handles are taken
        Session own;
        Outcome o = perform(req, own);
        // Credits the extra session's connections to the one the caller knows, so its count stays
        // complete.
        s.connections += own.connectionsOpened();
        return o;
    }
    initCurl();
    if (!s.multi) s.multi.reset(curl_multi_init());
    if (!s.easy) s.easy.reset(curl_easy_init());
    if (!s.multi || !s.easy)
        return fail(req, ErrorKind::Transfer, "Falha na comunicação com o " + req.serviceName +
                                                  ": libcurl indisponível.");

    // One deadline covers all hops: with a limit of 10000 ms, a first hop that takes 4000 leaves
    // 6000 for the second. The steady clock is unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(req.timeoutMs);
    // Redirects change only this copy. The original still supplies the limits and the secrets to
    // redact, even after hop.body has been cleared.
    Request hop = req;
    for (int redirects = 0;; ++redirects) {
        const long remaining = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // Less than a whole millisecond left is cut to 0 and counts as expired.
        if (remaining <= 0) return curlFailure(req, CURLE_OPERATION_TIMEDOUT, "");
        std::string target;
        Outcome o = exchange(req, hop, remaining, target, s.multi.get(), s.easy.get(), s.connections);
        if (!o) return o;
        const Response& r = o.response();
        // These answers go back as they are: redirects not wanted, no target given, not a 3xx, or
        // 304, which says the caller's copy is still current.
        if (req.redirects == Redirects::None || target.empty() || r.status < 300 || r.status >= 400 ||
            r.status == 304)
            return o;
        // The next hop carries the same headers and credentials, so the target must be the same
        // host. The comparison is with the current hop, not the first: once moved from http to
        // https, a step back is refused.
        if (!sameHostRedirect(hop.url, target)) {
            const auto to = parseUrl(target);
            return fail(req, ErrorKind::Redirect,
                        "O " + req.serviceName + " redirecionou o pedido para outro servidor (" +
                            (to ? withoutControls(to->host) : std::string("endereço inválido")) +
                            "); o redirecionamento não foi seguido.");
        }
        // maxRedirects counts redirects followed: with 3, the fourth one fails, and with 0 the
        // first does.
        if (redirects >= req.maxRedirects)
            return fail(req, ErrorKind::Redirect,
                        "O " + req.serviceName + " redirecionou o pedido vezes demais (" +
                            std::to_string(redirects) + ").");
        // what browsers and curl do: 303 (and 301/302 after a POST) continue as a GET
        if (r.status == 303 || ((r.status == 301 || r.status == 302) && hop.method == Method::Post)) {
            // Body and content type go together with the method. Other cases, such as 307 or a PUT
            // answered with 301, repeat the request unchanged at the new address.
            hop.method = Method::Get;
            hop.body.clear();
            hop.contentType.clear();
        }
        hop.url = target;
    }
}

// Percent-encodes byte by byte, leaving letters, digits and "-._~" alone. The UTF-8 "ç" is C3 A7
// and becomes "%C3%A7".
std::string encodeComponent(std::string_view value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    // Unsigned, so that bytes from 0x80 up give an index of 0 to 15 in the digit table and not a
    // negative one.
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string encodeComponent(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    return encodeComponent(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::string encodeForm(const Fields& fields) {
    auto encode = [](std::string_view s) {
        // A "%20" typed in the value cannot be mistaken for a space below, as its "%" has already
        // become "%25". For example, "a b*~" is first "a%20b%2A~" and ends as "a+b*%7E".
        std::string e = encodeComponent(s);
        // the form serializer writes a space as '+', keeps '*' and leaves '~' escaped
        std::string out;
        out.reserve(e.size());
        for (size_t i = 0; i < e.size(); ++i) {
            if (e.compare(i, 3, "%20") == 0) {
                out += '+';
                i += 2;
            } else if (e.compare(i, 3, "%2A") == 0) {
                out += '*';
                i += 2;
            } else if (e[i] == '~') {
                out += "%7E";
            } else {
                out += e[i];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a pair with empty name and value writes "=", so out is empty only before the first
        // pair.
        if (!out.empty()) out += '&';
        out += encode(name);
        out += '=';
        out += encode(value);
    }
    return out;
}

// Tries UTF-8 first and falls back to windows-1252 when the bytes are not valid UTF-8. A declared
// UTF-8 is believed even then, and bad bytes show as replacement characters.
QString decodeText(std::string_view bytes, std::string_view contentType) {
    std::string type(contentType);
    for (auto& c : type) c = lower(c);
    // Removes spaces and quotes so that one search finds the variants: "Text/HTML;
    // Charset=\"UTF-8\"" becomes "text/html;charset=utf-8".
    type.erase(std::remove_if(type.begin(), type.end(), [](char c) { return c == ' ' || c == '"'; }),
               type.end());
    const bool declaresUtf8 = type.find("charset=utf-8") != std::string::npos;
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so the type must be written out here: hasError()
    // below says nothing useful before that.
    QString text = utf8.decode(view);
    if (declaresUtf8 || !utf8.hasError()) return text;
    QStringDecoder cp1252("windows-1252");
    // Not every Qt build knows this code page; Latin-1 agrees with it except for the bytes 80 to
    // 9F.
    if (cp1252.isValid()) return cp1252.decode(view);
    return QString::fromLatin1(view);
}

// Splits "Name: value" at the first colon, so a value may contain more of them, and an empty value
// is accepted. On false, name and value are left untouched. A blank before the colon makes the
// name invalid.
bool parseHeaderLine(std::string_view line, std::string& name, std::string& value) {
    line = trim(line);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view n = line.substr(0, colon);
    if (!isToken(n)) return false;
    name.assign(n);
    value = withoutControls(trim(line.substr(colon + 1)));
    return true;
}

// Returns the code of a status line, or 0 for any other line. In "HTTP/1.1 200 OK" the first space
// is at 8, the digits are at 9 to 11 and a space must follow at 12; "HTTP/2 200" may end right
// there. "HTTP/1.1 2000" gives 0.
long parseStatusLine(std::string_view line) {
    line = trim(line);
    if (line.substr(0, 5) != "HTTP/") return 0;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    long code = 0;
    for (size_t i = space + 1; i < space + 4; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return 0;
        code = code * 10 + (c - '0');
    }
    if (line.size() > space + 4 && line[space + 4] != ' ') return 0;
    // Three digits can still be too small, as in "099", which is no valid status.
    return code >= 100 ? code : 0;
}

// Tells whether a request with its credentials may go on to the new address. The host must match
// and the target must name no user. With the same scheme the ports must match too; the one change
// of scheme accepted is http to https, where the port is expected to differ. An address that
// cannot be parsed is refused.
bool sameHostRedirect(std::string_view from, std::string_view to) {
    const auto a = parseUrl(from);
    const auto b = parseUrl(to);
    if (!a || !b || a->host.empty() || b->host != a->host || b->hasUserInfo || authorityHasUser(to))
        return false;
    if (a->scheme == b->scheme) return a->port == b->port;
    return a->scheme == "http" && b->scheme == "https";
}

} // namespace zepra::http
