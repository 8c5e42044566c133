#pragma once
// What the platform clients share: a request returns its outcome (the address, the request
// text as the log keeps it, the status and body, or why no answer came), never an exception,
// so a 201, a refusal or a time-out is data the operation decides on. Requests carry the
// authentication the last login installed (a bearer token, or basic credentials for
// Trafegus); keys pasted into addresses are percent-encoded; JSON bodies keep the order of
// their members.
#include "campos_json.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zepra::monitoring {

/// The outcome of one request.
struct RespostaPlataforma {
    bool respondeu = false;  ///< an HTTP answer came back
    int status = 0;          ///< its status (0 when none)
    QString corpo;           ///< its body as text (a body that is no text: what it is)
    QString erro;            ///< why no answer came (Portuguese), when none did
    bool naoEnviada = false; ///< no answer, and the request never reached the platform (no connection)

    /// The text shown and logged for the answer: the body, or the reason there was none.
    QString Texto() const { return respondeu ? corpo : erro; }
    /// What a progress line shows of it: Texto() bounded to a few kilobytes (ResumoResposta).
    QString Exibicao() const;
};

/// A request made: where it went, what was sent (as the log keeps it), what came back.
struct ChamadaPlataforma {
    QString url;
    QString envio;
    RespostaPlataforma resposta;
};

class ClienteRest {
public:
    struct Opcoes {
        long tempoLimiteMs = 10000;                ///< whole request, connection included
        size_t limiteCorpo = 16u * 1024u * 1024u;  ///< larger answers fail the call
        std::function<void()> aoAguardar;          ///< called while waiting (repaints)
    };

    explicit ClienteRest(Opcoes opcoes);
    virtual ~ClienteRest();
    ClienteRest(const ClienteRest&) = delete;
    ClienteRest& operator=(const ClienteRest&) = delete;

    /// Every later request carries "Authorization: Bearer <token>" (none for an empty token).
    void DefineToken(const QString& token);
    /// Every later request carries basic credentials instead of a token.
    void DefineCredenciaisBasicas(const QString& usuario, const QString& senha);
    /// Every later https request trusts the certificate authorities of this PEM file instead
    /// of the system's (empty: the system's again).
    void DefineAutoridadesCertificadoras(const QString& arquivoPem);
    /// A header every later request carries.
    void DefineCabecalho(const std::string& nome, const std::string& valor);

    /// POST of a JSON object ("application/json"); the log keeps the body.
    ChamadaPlataforma PostJson(const QString& url, const Json& corpo);
    /// POST of a JSON text already written ("application/json"); the log keeps the text.
    ChamadaPlataforma PostTextoJson(const QString& url, const std::string& texto);
    /// PUT of a JSON object.
    ChamadaPlataforma PutJson(const QString& url, const Json& corpo);
    /// GET of an address; the log keeps the address as the request text.
    ChamadaPlataforma Get(const QString& url);
    /// POST of form fields ("application/x-www-form-urlencoded"), sent without any
    /// authentication; the log keeps `textoLog` (never the fields, which hold a password).
    ChamadaPlataforma PostForm(const QString& url, const std::vector<std::pair<std::string, std::string>>& campos,
                               const QString& textoLog);

    /// Connections this client opened so far: its requests share kept connections (and TLS
    /// sessions), so the calls of an operation and of a window open one per platform host.
    long ConexoesAbertas() const;

    /// Percent-encoding of one key pasted into an address (RFC 3986 unreserved kept).
    static QString CodificaChave(const QString& chave);
    /// The address with each occurrence of the placeholder replaced by the encoded key.
    static QString SubstituiMarcador(const QString& url, const QString& marcador, const QString& chave);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace zepra::monitoring
