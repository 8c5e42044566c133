/*
 * Builds the JSON bodies for Trafegus, and reads the error text of its answers and the application
 * code of the installation. CorpoInserirViagem walks the trips and calls LocalJson for the origin,
 * each stop and the destination, so a place has one shape in all three, and DataHoraTrafegus for
 * the two forecasts. No state is kept between calls and nothing is sent from here: the caller gets
 * a Json or a text to use.
 */
#include "corpos_trafegus.h"

#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace zepra::monitoring {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

} // namespace

QString DataHoraTrafegus(const QDateTime& quando) {
    const int offset = quando.offsetFromUtc();
    // The sign is taken off before the division and written separately, so hours and minutes are
    // both positive. An offset of -12600 s gives 210 minutes, then 3 and 30, hence "-03:30". An
    // invalid date would leave only "+00:00", so both forecasts must be set beforehand.
    const int minutos = (offset < 0 ? -offset : offset) / 60;
    return quando.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

Json LocalJson(const LocalTrafegus& l) {
    Json o = Json::object();
    o["vloc_descricao"] = S(l.descricao);
    o["logradouro"] = S(l.logradouro);
    o["complemento"] = "";
    o["cep"] = S(l.cep);
    o["numero"] = S(l.numero);
    o["bairro"] = S(l.bairro);
    o["cida_descricao_ibge"] = S(l.cidade);
    o["sigla_estado"] = S(l.uf);
    o["pais"] = "";
    o["refe_latitude"] = S(l.latitude);
    o["refe_longitude"] = S(l.longitude);
    if (!l.conhecimentos.empty()) {
        Json lista = Json::array();
        for (const auto& c : l.conhecimentos) {
            Json cte = Json::object();
            cte["vlco_numero"] = S(c.numero);
            cte["vlco_valor"] = S(c.valor);
            // Starts as an array, not a default Json, so a document without invoices sends
            // "notas_fiscais":[] and not null.
            Json notas = Json::array();
            for (const auto& n : c.notas) {
                Json nota = Json::object();
                nota["vnfi_numero"] = S(n.numero);
                nota["vnfi_pedido"] = S(n.pedido);
                nota["vnfi_valor"] = S(n.valor);
                notas.push_back(std::move(nota));
            }
            cte["notas_fiscais"] = std::move(notas);
            lista.push_back(std::move(cte));
        }
        o["conhecimentos"] = std::move(lista);
    }
    return o;
}

Json CorpoInserirViagem(const std::vector<ViagemTrafegus>& viagens) {
    // With no trips the body is still {"viagem":[]}. The same holds for the vehicle, driver and
    // stop lists inside each trip.
    Json lista = Json::array();
    for (const auto& v : viagens) {
        Json o = Json::object();
        o["viag_codigo_externo"] = S(v.codigoExterno);
        o["viag_ttra_codigo"] = S(v.tipoTransporte);
        o["viag_pgpg_codigo"] = S(v.pgr);
        o["documento_transportador"] = S(v.documentoTransportador);
        Json veiculos = Json::array();
        for (const QString& p : v.placas) veiculos.push_back(Json{{"placa", S(p)}});
        o["veiculos"] = std::move(veiculos);
        Json motoristas = Json::array();
        for (const QString& c : v.cpfsMotoristas) motoristas.push_back(Json{{"cpf_moto", S(c)}});
        o["motoristas"] = std::move(motoristas);
        o["viag_previsao_inicio"] = S(DataHoraTrafegus(v.previsaoInicio));
        o["viag_previsao_fim"] = S(DataHoraTrafegus(v.previsaoFim));
        o["coordenadas"] = S(v.coordenadas);
        o["origem"] = LocalJson(v.origem);
        Json locais = Json::array();
        for (const auto& l : v.locais) locais.push_back(LocalJson(l));
        o["locais"] = std::move(locais);
        o["destino"] = LocalJson(v.destino);
        lista.push_back(std::move(o));
    }
    Json corpo = Json::object();
    corpo["viagem"] = std::move(lista);
    return corpo;
}

Json CorpoCadastroTrafegus(const char* raiz, const Json& objeto) {
    Json corpo = Json::object();
    // Json::array makes the one-element list explicit; with bare braces the library would have to
    // deduce whether an array or an object is meant.
    corpo[raiz] = Json::array({objeto});
    return corpo;
}

Json CorpoStatusViagem(int novoStatus) {
    Json status = Json::object();
    status["id_novo_status"] = novoStatus;
    Json corpo = Json::object();
    corpo["status_viagem"] = std::move(status);
    return corpo;
}

QString TextoErroTrafegus(const QString& resposta) {
    const auto j = LeJson(resposta);
    if (j && j->is_object()) {
        // A null error counts as no error member, so the whole answer is returned. {"error":"x"}
        // gives x without quotes, while {"error":["x"]} gives the text ["x"].
        if (const Json* e = MembroJson(*j, QStringLiteral("error")); e && !e->is_null()) {
            if (e->is_string()) return QString::fromStdString(e->get<std::string>());
            return QString::fromStdString(e->dump(-1, ' ', false, Json::error_handler_t::replace));
        }
    }
    return resposta;
}

bool CodigoTrafegusValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.size() > 18) return false;
    // Compares with '0' to '9' instead of using QChar::isDigit, which also accepts digits of other
    // scripts. Signs and spaces are refused; leading zeros pass.
    for (QChar c : codigo)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString LeCodigoAplicacaoTrafegus(const QString& caminhoIni) {
    const QString onde = QStringLiteral("seção [Trafegus], chave aplicacao, de %1").arg(caminhoIni);
    // QSettings raises no error for a file that is not there, it just returns empty values.
    // Without this test a missing file would be reported as a missing key.
    if (!QFileInfo(caminhoIni).isFile())
        throw std::runtime_error(
            S(QStringLiteral("Atenção, código de aplicação do Trafegus (X-App-Trafegus) não configurado: "
                             "o arquivo de configuração da instalação %1 não existe.")
                  .arg(caminhoIni)));
    QSettings ini(caminhoIni, QSettings::IniFormat);
    const QString codigo = ini.value(QStringLiteral("Trafegus/aplicacao")).toString().trimmed();
    if (codigo.isEmpty())
        throw std::runtime_error(
            S(QStringLiteral("Atenção, código de aplicação do Trafegus (X-App-Trafegus) não configurado: informe-o "
                             "na %1.")
                  .arg(onde)));
    // The length decides first and each character can only turn the flag off: "12a" fails at the
    // last one, "007" passes. The code is returned as text, which keeps its leading zeros.
    bool digitos = codigo.size() == 3;
    for (QChar c : codigo) digitos = digitos && c >= u'0' && c <= u'9';
    if (!digitos)
        throw std::runtime_error(S(QStringLiteral("Atenção, código de aplicação do Trafegus inválido na %1: são três "
                                                  "dígitos.")
                                       .arg(onde)));
    return codigo;
}

} // namespace zepra::monitoring
