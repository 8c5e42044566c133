/*
 * Binds the Visilog routes interface to an HTTP address and carries its calls as SOAP messages.
 * CriaServicoVisilog settles address and time-out on a shared client and wraps it in the private
 * adapter; each operation then goes through chama to ClienteSoapVisilog::Chama, which builds the
 * envelope, posts it and has LeResultado extract the text. The client is the only state, shared
 * between the adapter and whoever supplied it, so a changed setting applies from the next call. In
 * description mode the URL starts empty and is filled before the first POST. BuscaRotasVisilog
 * sits on top and masks the password in errors.
 */
#include "servico_visilog.h"

#include "common/http/http_client.h"

#include <pugixml.hpp>

#include <optional>

namespace zepra::returns::visilog {
namespace {

// EnderecoDaDescricao compares both names exactly, case included, with the name attributes in the
// description; a difference of one letter means no endpoint is found.
constexpr const char* NomeServico = "VisiLog_Rotas_PRO_WS";
constexpr const char* NomePorta = "VisiLog_Rotas_PRO_WSSoap";

// Settings common to the POST and to the description read. They are taken from the client at each
// request, and the body limit equals the one LeResultado applies. The caller adds method, headers
// and body where it needs them.
http::Request requisicao(const ClienteSoapVisilog& cliente, const QString& url) {
    http::Request r;
    r.url = url.toStdString();
    r.timeoutMs = cliente.TempoLimiteMs;
    r.maxBodyBytes = TamanhoMaximoRespostaSoap;
    r.serviceName = "serviço Visilog";
    r.onWait = cliente.AoAguardar;
    return r;
}

class ServicoVisilog final : public VisiLog_Rotas_PRO_WSSoap {
public:
    // Shared ownership keeps the client alive as long as the interface, even when the caller drops
    // its own pointer.
    explicit ServicoVisilog(std::shared_ptr<ClienteSoapVisilog> cliente) : cliente_(std::move(cliente)) {}

    QString getRotas(const QString& SeacAut, const QString& Lote, const QString& status, const QString& codRota,
                     const QString& date) override {
        // The first text of each pair becomes the element name in the envelope, and the pairs are
        // written in this order, so both are part of the message format and not free to be renamed
        // or sorted.
        return chama("getRotas", {{"SeacAut", SeacAut.toStdString()},
                                  {"Lote", Lote.toStdString()},
                                  {"status", status.toStdString()},
                                  {"codRota", codRota.toStdString()},
                                  {"date", date.toStdString()}});
    }
    // The answer comes back as plain text, uninterpreted: only transport errors, SOAP faults and
    // malformed answers throw.
    QString deletePedidosLote(const QString& SeacAut, const QString& Lote, const QString& Justificativa) override {
        return chama("deletePedidosLote", {{"SeacAut", SeacAut.toStdString()},
                                           {"Lote", Lote.toStdString()},
                                           {"Justificativa", Justificativa.toStdString()}});
    }
    // Same as getRotas except that two dates, dateI and dateF, take the place of date.
    QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status, const QString& codRota,
                        const QString& dateI, const QString& dateF) override {
        return chama("getRotasPer", {{"SeacAut", SeacAut.toStdString()},
                                     {"Lote", Lote.toStdString()},
                                     {"status", status.toStdString()},
                                     {"codRota", codRota.toStdString()},
                                     {"dateI", dateI.toStdString()},
                                     {"dateF", dateF.toStdString()}});
    }

private:
    std::shared_ptr<ClienteSoapVisilog> cliente_;

    // The endpoint found is stored in the client, so the description is read once and later calls
    // go straight to it. If that read throws, URL stays empty and the next call tries again. With
    // both addresses empty, Chama refuses the call.
    QString chama(std::string_view operacao, const ParametrosSoap& parametros) {
        // a binding made from the description learns its endpoint at the first call
        if (cliente_->URL.isEmpty() && !cliente_->WSDLLocation.isEmpty()) cliente_->URL = cliente_->EnderecoDaDescricao();
        const std::string r = cliente_->Chama(operacao, parametros);
        return QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()));
    }
};

} // namespace

std::string ClienteSoapVisilog::Chama(std::string_view operacao, const ParametrosSoap& parametros) const {
    if (URL.isEmpty()) throw ErroVisilog("O endereço do serviço Visilog não foi definido.");
    http::Request r = requisicao(*this, URL);
    r.method = http::Method::Post;
    r.body = MontaEnvelope(operacao, parametros);
    r.contentType = "text/xml; charset=utf-8";
    // SOAP 1.1 wants the action as a quoted URI, so the quotes are part of the header value.
    r.headers = {{"SOAPAction", "\"" + AcaoSoap(operacao) + "\""}};
    const http::Outcome o = http::perform(r);
    if (!o) throw ErroVisilog(o.error().message);
    const http::Response& resposta = o.response();
    // a fault comes with status 500 and an envelope; any other error status has no answer to read
    const bool xml = resposta.contentType.find("xml") != std::string::npos;
    // A 200 is parsed whatever its content type, since LeResultado rejects what is not an
    // envelope. A 500 with XML goes the same way so that the fault's own text reaches the user
    // instead of a bare status line.
    if (resposta.status == 200 || (resposta.status == 500 && xml)) return LeResultado(resposta.body, operacao);
    throw ErroVisilog("O serviço Visilog respondeu " + resposta.statusLine + ".");
}

QString ClienteSoapVisilog::EnderecoDaDescricao() const {
    http::Request r = requisicao(*this, WSDLLocation);
    const http::Outcome o = http::perform(r);
    if (!o) throw ErroVisilog(o.error().message);
    if (o.response().status != 200)
        throw ErroVisilog("A descrição do serviço Visilog não pôde ser lida: " + o.response().statusLine + ".");
    pugi::xml_document doc;
    const std::string& corpo = o.response().body;
    if (!doc.load_buffer(corpo.data(), corpo.size(), pugi::parse_default | pugi::parse_doctype))
        throw ErroVisilog("A descrição do serviço Visilog não é um XML válido.");
    // Found only because parse_doctype is set above; the default options would drop the node
    // silently and this loop would see nothing.
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_doctype)
            throw ErroVisilog("A descrição do serviço Visilog traz uma declaração DOCTYPE, que não é aceita.");
    const std::string servico = Service.toStdString(), porta = Port.toStdString();
    // Names are compared by their ending, so "wsdl:service" and "service" both match whatever
    // prefix the description uses. The port name then decides between several bindings of one
    // service.
    for (pugi::xml_node s : doc.document_element().children()) {
        const std::string_view nome = s.name();
        if (!nome.ends_with("service") || servico != s.attribute("name").value()) continue;
        for (pugi::xml_node p : s.children()) {
            if (!std::string_view(p.name()).ends_with("port") || porta != p.attribute("name").value()) continue;
            // pugixml gives an empty string for a missing attribute, so testing the first
            // character skips both an absent and an empty location.
            for (pugi::xml_node a : p.children())
                if (std::string_view(a.name()).ends_with("address") && *a.attribute("location").value())
                    return QString::fromUtf8(a.attribute("location").value());
        }
    }
    throw ErroVisilog("A descrição do serviço Visilog não traz o endereço de " + servico + "/" + porta + ".");
}

std::shared_ptr<VisiLog_Rotas_PRO_WSSoap> CriaServicoVisilog(bool UseWSDL, const QString& Addr,
                                                            std::shared_ptr<ClienteSoapVisilog> HTTPRIO,
                                                            const ConfiguracaoVisilog* config) {
    std::optional<ConfiguracaoVisilog> lida;
    // The installation's settings are read only when something is lacking: an address or a client.
    // With both given, config may stay null, and nothing below dereferences it then. lida holds
    // the settings that config points to until the function returns.
    if (!config && (Addr.isEmpty() || !HTTPRIO)) config = &lida.emplace(ConfiguracaoVisilogInstalacao());
    QString endereco = Addr;
    if (endereco.isEmpty()) endereco = UseWSDL ? config->EnderecoWsdl() : config->EnderecoServico();
    // Must be noted before the move below, which leaves HTTPRIO null in either case.
    const bool criado = !HTTPRIO;
    std::shared_ptr<ClienteSoapVisilog> cliente = criado ? std::make_shared<ClienteSoapVisilog>() : std::move(HTTPRIO);
    // a client handed over keeps its own settings
    if (criado && config) cliente->TempoLimiteMs = config->tempoLimiteS * 1000;
    if (UseWSDL) {
        cliente->WSDLLocation = endereco;
        cliente->Service = QString::fromLatin1(NomeServico);
        cliente->Port = QString::fromLatin1(NomePorta);
        // A client handed over may still hold an old endpoint; chama looks in the description only
        // while URL is empty.
        cliente->URL.clear();
    } else {
        cliente->URL = endereco;
    }
    return std::make_shared<ServicoVisilog>(std::move(cliente));
}

// "TX[1]" gives "[1]", and "T" alone gives an empty text, because mid past the end is empty. The
// test is case-sensitive.
QString TiraPrefixoT(const QString& resposta) {
    return resposta.startsWith(QLatin1Char('T')) ? resposta.mid(2) : resposta;
}

QString BuscaRotasVisilog(VisiLog_Rotas_PRO_WSSoap& servico, const ConfiguracaoVisilog& config,
                          const PedidoRotasVisilog& pedido) {
    const QString seacAut = QString::fromStdString(MontaSeacAut(config.conta, config.local, pedido.senha, pedido.usuario));
    try {
        return TiraPrefixoT(servico.getRotasPer(seacAut, QString(), QString(), QString(), pedido.dataInicial, pedido.dataFinal));
    } catch (const ErroVisilog& e) {
        // a service that echoes what it got must not bring the password to the screen
        QString texto = QString::fromUtf8(e.what());
        // A text of one or two characters would also match inside ordinary words of the message,
        // and an empty one would insert the asterisks between all characters.
        if (pedido.senha.size() >= 3) texto.replace(pedido.senha, QStringLiteral("***"));
        throw ErroVisilog(texto.toStdString());
    }
}

} // namespace zepra::returns::visilog
