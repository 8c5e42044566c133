// The manifest operations on Trafegus: Envia looks up the vehicle, the driver, the delivery
// assistant and the carrier (inserting whatever Trafegus does not know and keeping the codes
// it answers), inserts the trip (status 1) and makes it effective (status 2); Resolve at 1
// makes it effective again; Cancela at 1 or 2 cancels it (status 3). Every request carries
// basic credentials and the installation's X-App-Trafegus header.
#include "integracao_monitoramento_viagens.h"

#include "campos_json.h"
#include "consultas_monitoramento.h"
#include "consultas_romaneio.h"
#include "consultas_trafegus.h"
#include "corpos_trafegus.h"

#include "common/forms/configuracao_instalacao.h"
#include "common/forms/excecao.h"

#include <exception>

namespace zepra::monitoring {
namespace {

const QString kVeriqueConsole = QStringLiteral(", verique no console de integração");

QString Numero(double n) { return QString::number(n, 'f', 0); }

/// A column of a row as the platform receives it: "" for null.
QString Texto(const db::QueryResult& r, size_t linha, const char* coluna) {
    const int i = r.columnIndex(QString::fromLatin1(coluna));
    // An unknown column or a row past the end also gives "". Callers can therefore read row 0 of
    // an empty result, as EnviaTrafegus does for a manifest without an assistant, and test for
    // emptiness alone.
    if (i < 0 || linha >= r.rows.size()) return {};
    const QVariant& v = r.rows[linha][static_cast<size_t>(i)];
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Describes one lookup for Busca. The callers fill it by position, and its members are all
// QString, so two values swapped would still compile; a new member has to be added in the same
// place in each caller.
struct TF_IntegracaoMonitoramentoViagens::BuscaTrafegus {
    QString recurso;
    QString progresso;
    QString chaveBusca;     ///< appended to the address
    QString identificacao;  ///< of the log row
    QString chaveLog;
    QString prefixoFalha;
};

// Describes one insertion for Insere, also filled by position. It lets vehicle, driver, assistant
// and carrier share the same call, log and refusal handling, differing only in data and in the two
// flags.
struct TF_IntegracaoMonitoramentoViagens::InsercaoTrafegus {
    QString recurso;
    QString progresso;
    // A plain pointer, so the text must outlive the call; the callers pass literals.
    const char* raiz;
    Json objeto;
    // The answer's field that carries the new code. It changes with each kind of record, as in
    // "codigo_veiculo" and "codigo_motorista", whereas the lookups always read "codigo".
    QString campoCodigo;
    bool guardaCodigo;  ///< the code is stored (it must be a number)
    QString linhaVerde;
    QString identificacao;
    QString chaveLog;
    QString prefixoFalha;
    bool paraEnvia;  ///< a refusal stops the rest of Envia
};

// ---- operations ------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::EnviaTrafegus(int AIdAPI) {
    // Besides refusing incomplete manifests, RomaneioProntoTrafegus loads qAjudante_, which the
    // assistant and carrier steps read, so it has to come before them.
    if (!PreparaTrafegus(AIdAPI) || !RomaneioProntoTrafegus()) return false;
    // Both the result and vErro are needed. If Trafegus refuses the vehicle, Insere sets vErro and
    // EnviarVeiculoTrafegus returns false, but BuscarVeiculoTrafegus still returns true; without
    // the second test the trip would go out with an unknown vehicle.
    if (!BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), AIdAPI) || vErro) return false;
    if (!BuscarMotorista(QStringLiteral("BuscarMotorista"), AIdAPI) || vErro) return false;
    // The step is skipped when the manifest has no assistant. A refused insertion does not set
    // vErro here, so the trip goes on, while a lost answer still aborts.
    if (Texto(qAjudante_, 0, "POSSUI_ENTREGADOR") == QLatin1String("1") &&
        (!BuscarAjudante(QStringLiteral("BuscarAjudante"), AIdAPI) || vErro))
        return false;
    if (!BuscarTransportador(QStringLiteral("BuscarTransportador"), AIdAPI) || vErro) return false;
    // A refused trip also returns true with vErro set, so this second test is what keeps
    // AtualizarViagem from running without a trip.
    if (!InserirViagem(QStringLiteral("InserirViagem"), AIdAPI) || vErro) return false;
    return AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdAPI);
}

// Finishes what Envia left halfway: the trip was inserted but not made effective. Any status other
// than 1 ends with a notice and true, before the configuration is read or a call is made.
bool TF_IntegracaoMonitoramentoViagens::ResolveTrafegus(int AIdAPI) {
    const int status = StatusRomaneio();
    if (status != 1) {
        exibirLog(QStringLiteral("Viagem já efetivada no Trafegus: nada a resolver."), LogColor::Highlight);
        return true;
    }
    if (!PreparaTrafegus(AIdAPI) || !ViagemTrafegusConhecida()) return false;
    return AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::CancelaTrafegus(int AIdAPI) {
    const int status = StatusRomaneio();
    // At 1 the trip is scheduled and at 2 effective, and in both cases it exists on Trafegus. At 0
    // and 3 there is nothing left to withdraw, so the operation succeeds without a call.
    if (status != 1 && status != 2) {
        exibirLog(QStringLiteral("Viagem não enviada ao Trafegus: nada a cancelar."), LogColor::Highlight);
        return true;
    }
    // The change of status addresses the trip by its Trafegus code, so without that code there
    // would be nothing to point the request at.
    if (!PreparaTrafegus(AIdAPI) || !ViagemTrafegusConhecida()) return false;
    return CancelarViagem(QStringLiteral("cancelarViagem"), AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::PreparaTrafegus(int AIdAPI) {
    // The code is read from the installation's configuration the first time and then kept in the
    // member. A failed reading leaves it empty, so the next operation tries again after the
    // configuration is corrected.
    if (CodigoAplicacaoTrafegus.isEmpty()) {
        try {
            CodigoAplicacaoTrafegus = LeCodigoAplicacaoTrafegus(forms::CaminhoConfiguracaoInstalacao());
        } catch (const std::exception& e) {
            // The exception stops here and becomes an ordinary failure with its own message on
            // screen, so the callers only see false.
            vStatusCode = kStatusFalha;
            vJsonEnvio.clear();
            vIdentificador = QStringLiteral("Aplicação Trafegus não configurada");
            vErro = true;
            exibirLog(QString::fromUtf8(e.what()), LogColor::Red);
            return false;
        }
    }
    // Outside the block above on purpose of order: the header is defined at each preparation,
    // whether the code was just read or already kept.
    Trafegus().DefineCabecalho("X-App-Trafegus", CodigoAplicacaoTrafegus.toStdString());
    // the API's password travels in every request's basic credentials: never on screen or in the log
    const RecursoIntegracao& login = recursos_.Le(conn_, AIdAPI, QStringLiteral("Authenticate"));
    if (login.senha) senhaBasica_ = *login.senha;
    return true;
}

// Gathers everything the manifest lacks before the first call, so that Trafegus does not receive a
// vehicle or driver for a trip that could not be inserted afterwards. It also leaves qAjudante_
// and qViagem_ loaded.
bool TF_IntegracaoMonitoramentoViagens::RomaneioProntoTrafegus() {
    AbreRomaneio();
    const db::Params chave{{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}};
    qAjudante_ = conn_.query(sql::Q_BuscaAjudanteRomaneio, chave);
    const QString romaneio = Numero(vSequencialRomaneio);
    QStringList faltas;
    // Two different needs: the plate is the key used to search Trafegus, and CODIGO_VEICULO is the
    // local key under which the code it answers is stored.
    if (CampoRomaneio("PLACA_VEICULO").trimmed().isEmpty() || CampoRomaneio("CODIGO_VEICULO").isEmpty())
        faltas << QStringLiteral("Atenção, romaneio %1 sem veículo: informe o veículo e a placa do romaneio.").arg(romaneio);
    // The CPF is examined only when there is a driver, so a manifest without one gets a single
    // line and not two about the same gap.
    if (CampoRomaneio("CODIGO_MOTORISTA").isEmpty())
        faltas << QStringLiteral("Atenção, romaneio %1 sem motorista: informe o motorista do romaneio.").arg(romaneio);
    else if (CampoRomaneio("CPF_CNPJ_MOTORISTA").trimmed().isEmpty())
        faltas << QStringLiteral("Atenção, o motorista do romaneio %1 não tem CPF cadastrado.").arg(romaneio);
    if (Texto(qAjudante_, 0, "POSSUI_ENTREGADOR") == QLatin1String("1") &&
        Texto(qAjudante_, 0, "CPF_CNPJ_ENTREGADOR").trimmed().isEmpty())
        faltas << QStringLiteral("Atenção, o ajudante do romaneio %1 não tem CPF cadastrado.").arg(romaneio);
    // The query's result is taken as a count, and a null converts to 0, so it too is reported as a
    // manifest without invoices.
    if (conn_.queryValue(sql::NotasSaidaRomaneio, {{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}}).toLongLong() == 0)
        faltas << QStringLiteral("Atenção, romaneio %1 sem notas fiscais de saída: fature o romaneio antes de enviá-lo.")
                      .arg(romaneio);
    qViagem_ = conn_.query(sql::Q_InserirViagemTrafegus, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                          {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio},
                                                          {"CODIGO_PGR_PADRAO", parametros_.codigoPgrPadrao}});
    // The carrier's name comes from the assistant query and its document from the trip query. The
    // document is complained about only if the trip query returned a row, since an empty result
    // would say nothing about the carrier's registration.
    if (Texto(qAjudante_, 0, "RAZAO_SOCIAL").isEmpty())
        faltas << QStringLiteral("Atenção, romaneio %1 sem transportadora: informe a transportadora do romaneio.")
                      .arg(romaneio);
    else if (!qViagem_.rows.empty() && Texto(qViagem_, 0, "DOCUMENTO_TRANSPORTADOR").trimmed().isEmpty())
        faltas << QStringLiteral("Atenção, a transportadora do romaneio %1 não tem CNPJ cadastrado.").arg(romaneio);
    if (faltas.isEmpty()) return true;
    vStatusCode = kStatusFalha;
    vJsonEnvio.clear();
    vIdentificador = romaneio;
    vErro = true;
    // One red line for each gap. A manifest with neither vehicle nor driver shows two, and the
    // operator can correct both before trying again.
    for (const QString& f : faltas) exibirLog(f + QStringLiteral(" Nada foi enviado ao Trafegus."), LogColor::Red);
    return false;
}

bool TF_IntegracaoMonitoramentoViagens::ViagemTrafegusConhecida() {
    AbreRomaneio();
    const QString id = CampoRomaneio("ID_VIAGEM_TRAFEGUS");
    // The column may hold "0" as well as null when no trip was stored, and both count as unknown.
    // Accepting "0" would send a change of status for a trip that does not exist.
    if (!id.isEmpty() && id != QLatin1String("0")) return true;
    vStatusCode = kStatusFalha;
    vJsonEnvio.clear();
    vIdentificador = Numero(vSequencialRomaneio);
    vErro = true;
    exibirLog(QStringLiteral("Atenção, romaneio %1 sem o código da viagem do Trafegus: nada foi enviado.")
                  .arg(Numero(vSequencialRomaneio)),
              LogColor::Red);
    return false;
}

// Opens the manifest on first use but does not refresh one already open. A step that needs a value
// just stored must call AbreRomaneio beforehand, as AtualizarViagem does. A missing row or a null
// field gives an empty text.
QString TF_IntegracaoMonitoramentoViagens::CampoRomaneio(const char* campo) {
    if (!Q_Romaneio.isOpen()) AbreRomaneio();
    if (Q_Romaneio.rowCount() == 0) return {};
    Q_Romaneio.setCurrentRow(0);
    const QVariant v = Q_Romaneio.field(QString::fromLatin1(campo));
    return v.isNull() ? QString() : v.toString();
}

// ---- the call frames of the lookups and inserts ------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::FalhaTrafegus(const ChamadaPlataforma& c, const QString& envio,
                                                      const QString& identificacao, const QString& linha) {
    const RespostaPlataforma& r = c.resposta;
    // A 2xx that reaches this point had an unusable answer, so it is stored as kStatusFalha; an
    // error status such as 503 is kept.
    vStatusCode = r.respondeu && !StatusSucesso(r.status) ? r.status : kStatusFalha;
    vJsonEnvio = envio;
    vIdentificador = identificacao;
    // No log row is written here. The answer is kept in the member because the abort below
    // discards the caller's local data.
    respostaFalha_ = r.Texto();
    vErro = true;
    exibirLog(linha, LogColor::Red);
    // Throws, so this method does not return. Busca and Insere rely on it: after calling it they
    // go straight on to use the answer as valid.
    forms::Abort();
}

// For an answer that was understood but says no. Unlike FalhaTrafegus it writes the log row and
// returns, and it leaves vErro alone: the caller decides whether the refusal stops Envia.
void TF_IntegracaoMonitoramentoViagens::RecusaTrafegus(const QString& ARecurso, const QString& linha,
                                                       const ChamadaPlataforma& c, const QString& identificacao,
                                                       const QString& chave, int AIdAPI) {
    const RespostaPlataforma& r = c.resposta;
    vStatusCode = r.respondeu && !StatusSucesso(r.status) ? r.status : kStatusFalha;
    exibirLog(linha, LogColor::Red);
    registrarLogIntegracao(ARecurso, Inclusao, identificacao, r.Texto(), c.envio, chave, vStatusCode, AIdAPI);
}

// Has three outcomes: the code when the record exists, nullopt when Trafegus says it does not, and
// an abort when neither can be told. Callers insert on nullopt, so an unclear answer must not end
// up there or it could create a duplicate.
std::optional<QString> TF_IntegracaoMonitoramentoViagens::Busca(const BuscaTrafegus& b, int AIdAPI) {
    exibirLog(b.progresso, LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(b.recurso, AIdAPI);
    const ChamadaPlataforma c = Trafegus().Buscar(rec.recurso, b.chaveBusca);
    const RespostaPlataforma& r = c.resposta;
    // found: a 2xx answer with "codigo"; not found: a JSON answer without it (404 included);
    // anything else (no answer, a server error, a refused login) is a failure, never "not found"
    const auto j = r.respondeu ? LeJson(r.corpo) : std::nullopt;
    // For example, 404 with an empty object passes and means not found, 500 with a JSON object
    // fails, and 200 with an HTML page fails because it is not JSON.
    if (!j || !j->is_object() || !(StatusSucesso(r.status) || r.status == 404))
        FalhaTrafegus(c, c.url, b.identificacao, b.prefixoFalha + r.Exibicao());
    vStatusCode = r.status;
    // Written before the code is examined, so the query leaves its row in the log even when the
    // code turns out to be unusable.
    registrarLogIntegracao(b.recurso, Consulta, b.identificacao, r.corpo, c.url, b.chaveLog, r.status, AIdAPI);
    // A "codigo" inside a 404 may be the code of the error and not of a record, so the field is
    // read from 2xx answers alone.
    const QString codigo = StatusSucesso(r.status) ? getCamposJsonString(r.corpo, QStringLiteral("codigo")).trimmed()
                                                   : QString();
    if (codigo.isEmpty()) return std::nullopt;
    // The record exists but its code cannot be used. Treating this as not found would insert it a
    // second time, so it aborts instead.
    if (!CodigoTrafegusValido(codigo))
        FalhaTrafegus(c, c.url, b.identificacao,
                      b.prefixoFalha + QStringLiteral("código \"%1\" não numérico na resposta: ").arg(codigo) + r.Exibicao());
    return codigo;
}

// Sends one record and returns the code given to it. A refusal is reported here and gives nullopt,
// so the callers need only skip the storing; an unreadable answer aborts.
std::optional<QString> TF_IntegracaoMonitoramentoViagens::Insere(const InsercaoTrafegus& e, int AIdAPI) {
    exibirLog(e.progresso, LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(e.recurso, AIdAPI);
    const ChamadaPlataforma c = Trafegus().Enviar(rec.recurso, e.raiz, e.objeto);
    const RespostaPlataforma& r = c.resposta;
    const auto j = r.respondeu ? LeJson(r.corpo) : std::nullopt;
    // The HTTP status is not judged at this point. An error status with a JSON object goes on, so
    // that its error text can be shown as a refusal.
    if (!j || !j->is_object()) FalhaTrafegus(c, c.envio, e.identificacao, e.prefixoFalha + r.Exibicao());
    const QString codigo = getCamposJsonString(r.corpo, e.campoCodigo).trimmed();
    // What proves the insertion is the code in the answer. With guardaCodigo the code must also be
    // numeric: "812" is accepted and returned, while "A1" goes to the refusal below. Without it
    // any non-empty text is enough.
    if (!codigo.isEmpty() && (!e.guardaCodigo || CodigoTrafegusValido(codigo))) {
        vStatusCode = r.status;
        exibirLog(e.linhaVerde, LogColor::Green);
        registrarLogIntegracao(e.recurso, Inclusao, e.identificacao, r.corpo, c.envio, e.chaveLog, r.status, AIdAPI);
        return codigo;
    }
    RecusaTrafegus(e.recurso, QStringLiteral("Falha! ") + TextoErroTrafegus(r.corpo), c, e.identificacao,
                   e.chaveLog, AIdAPI);
    // Set for vehicle, driver and carrier, which the trip cannot do without, and not for the
    // assistant.
    if (e.paraEnvia) vErro = true;
    return std::nullopt;
}

// ---- master data ---------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus(const QString& ARecurso, int AIdAPI) {
    const QString placa = CampoRomaneio("PLACA_VEICULO");
    const auto codigo = Busca({ARecurso, QStringLiteral("Buscando veículo"), placa,
                               QStringLiteral("BuscarVeiculo Placa: ") + placa, Numero(vSequencialRomaneio),
                               QStringLiteral("Atenção! Falha na Busca de Veículo - ")},
                              AIdAPI);
    if (codigo) {
        exibirLog(QStringLiteral("Veículo encontrado, iniciando atualização do veículo"), LogColor::Green);
        // Stored even when the vehicle was already known to Trafegus, so the local record follows
        // the code the platform gives now.
        conn_.execute(sql::GravaVeiculoTrafegus, {{"ID", *codigo}, {"CHAVE", CampoRomaneio("CODIGO_VEICULO")}});
    } else {
        exibirLog(QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo"), LogColor::Black);
        // The result is not used. A refusal reaches EnviaTrafegus through vErro, which is why this
        // method can return true in either branch.
        EnviarVeiculoTrafegus(QStringLiteral("EnviarVeiculo"), AIdAPI);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::EnviarVeiculoTrafegus(const QString& ARecurso, int AIdAPI) {
    const QString placa = CampoRomaneio("PLACA_VEICULO");
    Json veiculo = Json::object();
    veiculo["placa"] = placa.toStdString();
    veiculo["tipo_veiculo"] = CampoRomaneio("TIPO_RODADO").toStdString();
    // The last two flags of the list ask for a numeric code, since it is stored below, and for a
    // refusal to stop Envia.
    const auto codigo = Insere({ARecurso, QStringLiteral("Enviando veículo"), "veiculo", veiculo,
                                QStringLiteral("codigo_veiculo"), true, QStringLiteral("Veículo enviado com sucesso!"),
                                QStringLiteral("EnviarVeiculo Placa: ") + placa, Numero(vSequencialRomaneio),
                                QStringLiteral("Atenção! Falha no Envio de Veículo - "), true},
                               AIdAPI);
    // Insere has already shown and logged the refusal, so leaving without storing anything is
    // enough.
    if (!codigo) return false;
    conn_.execute(sql::GravaVeiculoTrafegus, {{"ID", *codigo}, {"CHAVE", CampoRomaneio("CODIGO_VEICULO")}});
    return true;
}

// The CPF is what Trafegus is searched by, while the entity id is the key of both the log row and
// the local update. The two must not be exchanged: the platform does not receive the entity id.
bool TF_IntegracaoMonitoramentoViagens::BuscarMotorista(const QString& ARecurso, int AIdAPI) {
    const QString entidade = CampoRomaneio("ID_ENTIDADE_MOTORISTA");
    const auto codigo = Busca({ARecurso, QStringLiteral("Buscando motorista"), CampoRomaneio("CPF_CNPJ_MOTORISTA"),
                               QStringLiteral("BuscarMotorista Romaneio: ") + Numero(vSequencialRomaneio), entidade,
                               QStringLiteral("Atenção! Falha na Busca de Motorista - ")},
                              AIdAPI);
    if (codigo) {
        exibirLog(QStringLiteral("Motorista encontrado, iniciando atualização do motorista"), LogColor::Green);
        conn_.execute(sql::GravaFuncionarioTrafegus, {{"ID", *codigo}, {"CHAVE", entidade}});
    } else {
        exibirLog(QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista"), LogColor::Black);
        EnviarMotorista(QStringLiteral("EnviarMotorista"), AIdAPI);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::EnviarMotorista(const QString& ARecurso, int AIdAPI) {
    const QString entidade = CampoRomaneio("ID_ENTIDADE_MOTORISTA");
    // The CPF is the same field BuscarMotorista searches by, so a driver inserted now is found by
    // the lookup in the next trip.
    Json motorista = Json::object();
    motorista["cpf_motorista"] = CampoRomaneio("CPF_CNPJ_MOTORISTA").toStdString();
    motorista["nome"] = CampoRomaneio("NOME").toStdString();
    const auto codigo =
        Insere({ARecurso, QStringLiteral("Enviando Motorista"), "motorista", motorista,
                QStringLiteral("codigo_motorista"), true, QStringLiteral("Motorista enviado com sucesso!"),
                QStringLiteral("EnviarMotorista Romaneio: ") + Numero(vSequencialRomaneio), entidade,
                QStringLiteral("Atenção! Falha no Envio do Motorista - "), true},
               AIdAPI);
    if (!codigo) return false;
    conn_.execute(sql::GravaFuncionarioTrafegus, {{"ID", *codigo}, {"CHAVE", entidade}});
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::BuscarAjudante(const QString& ARecurso, int AIdAPI) {
    // The assistant's data comes from qAjudante_, loaded by RomaneioProntoTrafegus, and not from
    // the open manifest as the driver's does.
    const QString entidade = Texto(qAjudante_, 0, "ID_ENTIDADE_ENTREGADOR");
    const auto codigo = Busca({ARecurso, QStringLiteral("Buscando Ajudante"), Texto(qAjudante_, 0, "CPF_CNPJ_ENTREGADOR"),
                               QStringLiteral("BuscarAjudante Romaneio:") + Numero(vSequencialRomaneio), entidade,
                               QStringLiteral("Atenção! Falha na Busca do Ajudante - ")},
                              AIdAPI);
    if (codigo) {
        exibirLog(QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante"), LogColor::Black);
        // Driver and assistant are stored by the same statement, each under its own entity id.
        conn_.execute(sql::GravaFuncionarioTrafegus, {{"ID", *codigo}, {"CHAVE", entidade}});
    } else {
        exibirLog(QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"), LogColor::Green);
        EnviarAjudante(QStringLiteral("EnviarAjudante"), AIdAPI);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::EnviarAjudante(const QString& ARecurso, int AIdAPI) {
    const QString entidade = Texto(qAjudante_, 0, "ID_ENTIDADE_ENTREGADOR");
    Json ajudante = Json::object();
    ajudante["cpf_ajudante"] = Texto(qAjudante_, 0, "CPF_CNPJ_ENTREGADOR").toStdString();
    ajudante["nome"] = Texto(qAjudante_, 0, "ENTREGADOR_NOME").toStdString();
    // a refused assistant does not stop the trip
    const auto codigo =
        Insere({ARecurso, QStringLiteral("Enviando ajudante"), "ajudante", ajudante,
                QStringLiteral("codigo_embarcador"), true, QStringLiteral("Ajudante enviado com sucesso!"),
                QStringLiteral("EnviarAjudante Romaneio: ") + Numero(vSequencialRomaneio), entidade,
                QStringLiteral("Atenção! Falha no Envio do Ajudante - "), false},
               AIdAPI);
    // Without a code the local record stays as it was, and the next Envia with this assistant
    // searches and tries the insertion again.
    if (!codigo) return false;
    conn_.execute(sql::GravaFuncionarioTrafegus, {{"ID", *codigo}, {"CHAVE", entidade}});
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::BuscarTransportador(const QString& ARecurso, int AIdAPI) {
    // Loaded again because both the search below and EnviarTransportador take the carrier's
    // document from qViagem_.
    qViagem_ = conn_.query(sql::Q_InserirViagemTrafegus, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                          {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio},
                                                          {"CODIGO_PGR_PADRAO", parametros_.codigoPgrPadrao}});
    const QString documento = Texto(qViagem_, 0, "DOCUMENTO_TRANSPORTADOR");
    const auto codigo = Busca({ARecurso, QStringLiteral("Buscando Transportador"), documento,
                               QStringLiteral("BuscarTransportador Romaneio: ") + Numero(vSequencialRomaneio),
                               documento, QStringLiteral("Atenção! Falha na Busca do Transportador - ")},
                              AIdAPI);
    if (codigo) {
        // Nothing is stored here, unlike for the vehicle and the driver: the trip refers to the
        // carrier by its document, not by a Trafegus code.
        exibirLog(QStringLiteral("Transportador encontrado"), LogColor::Green);
    } else {
        exibirLog(QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"), LogColor::Green);
        EnviarTransportador(QStringLiteral("EnviarTransportador"), AIdAPI);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::EnviarTransportador(const QString& ARecurso, int AIdAPI) {
    const QString documento = Texto(qViagem_, 0, "DOCUMENTO_TRANSPORTADOR");
    // The name comes from the assistant query and the document from the trip query, so both
    // results must be loaded before this method is called.
    const QString razao = Texto(qAjudante_, 0, "RAZAO_SOCIAL");
    Json transportador = Json::object();
    transportador["documento_transportador"] = documento.toStdString();
    transportador["tipo_pessoa"] = "pjur";
    // There is a single name for the carrier, so it fills both fields.
    transportador["nome"] = razao.toStdString();
    transportador["razao_social"] = razao.toStdString();
    const auto codigo =
        Insere({ARecurso, QStringLiteral("Enviando Transportador"), "transportador", transportador,
                QStringLiteral("codigo_transportador"), false, QStringLiteral("Transportador enviado com sucesso!"),
                QStringLiteral("EnviarTransportador Romaneio: ") + Numero(vSequencialRomaneio), documento,
                QStringLiteral("Atenção! Falha no Envio do Transportador - "), true},
               AIdAPI);
    // The code only proves that the insertion worked and is then dropped; for that reason it was
    // not required to be numeric.
    return codigo.has_value();
}

// ---- the trip ----------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::InserirViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Enviando Viagem"), LogColor::Black);
    // Comes before the queries and the send record, so a missing resource ends the operation with
    // nothing opened.
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const QString romaneio = Numero(vSequencialRomaneio);
    const QString identificacao = QStringLiteral("InserirViagem Romaneio: ") + romaneio;

    // the trip queries of the manifest
    const db::Params chave{{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}};
    qViagem_ = conn_.query(sql::Q_InserirViagemTrafegus, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                          {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio},
                                                          {"CODIGO_PGR_PADRAO", parametros_.codigoPgrPadrao}});
    // These results belong to the manifest and not to one trip, so they are read once and repeated
    // in each trip built below.
    const auto veiculos = conn_.query(sql::Q_VeiculoTrafegus, chave);
    const auto motoristas = conn_.query(sql::Q_MotoristaTrafegus, chave);
    const auto origem = conn_.query(sql::Q_OrigemEmpresaTrafegus, chave);
    const auto locais = conn_.query(sql::Q_LocalEntregaTrafegus, chave);
    const auto destino = conn_.query(sql::Q_ClienteUltimaEntregaTrafegus, chave);
    const auto cteDestino = conn_.query(sql::Q_ConhecimentoUltimaEntregaTrafegus, chave);

    // Builds the transport documents of one stop, each with its invoices, at the cost of one
    // further query per document. It serves both the delivery stops and the final destination.
    auto conhecimentos = [&](const db::QueryResult& ctes) {
        std::vector<ConhecimentoTrafegus> out;
        for (size_t i = 0; i < ctes.rows.size(); ++i) {
            ConhecimentoTrafegus c{Texto(ctes, i, "NUMERO_DOCUMENTO"), Texto(ctes, i, "VALOR_PRESTACAO_SERVICO_TOTAL"), {}};
            // The document's id is taken by position, as the third column, so the queries whose
            // results are passed here must keep it there.
            const auto notas = conn_.query(sql::Q_NFeConhecimentosTrafegus, {{"ID_CTE", ctes.rows[i][2]}});
            for (size_t k = 0; k < notas.rows.size(); ++k)
                c.notas.push_back({Texto(notas, k, "VNFI_NUMERO"), Texto(notas, k, "VNFI_PEDIDO"),
                                   Texto(notas, k, "VNFI_VALOR")});
            out.push_back(std::move(c));
        }
        return out;
    };
    // Fills a stop by position and leaves its last member, the transport documents, empty for the
    // caller to complete. The origin is not built with it because its query names the city, state
    // and coordinates differently.
    auto parada = [&](const db::QueryResult& r, size_t i) {
        return LocalTrafegus{Texto(r, i, "NOME_FANTASIA"), Texto(r, i, "ENDERECO"), Texto(r, i, "CEP"),
                             Texto(r, i, "NUMERO"),        Texto(r, i, "BAIRRO"),   Texto(r, i, "CODIGO_MUNICIPIO_IBGE"),
                             Texto(r, i, "ESTADO"),        Texto(r, i, "LATITUDE"), Texto(r, i, "LONGITUDE"),
                             {}};
    };

    // Taken once, so the trips of one request share the same base time however long the queries in
    // the loop take.
    const QDateTime agora = Agora();
    std::vector<ViagemTrafegus> viagens;
    for (size_t v = 0; v < qViagem_.rows.size(); ++v) {
        ViagemTrafegus t;
        t.codigoExterno = Texto(qViagem_, v, "VIAG_CODIGO_EXTERNO");
        t.tipoTransporte = Texto(qViagem_, v, "VIAG_TTRA_CODIGO");
        t.pgr = Texto(qViagem_, v, "VIAG_PGPG_CODIGO");
        t.documentoTransportador = Texto(qViagem_, v, "DOCUMENTO_TRANSPORTADOR");
        for (size_t i = 0; i < veiculos.rows.size(); ++i) t.placas << Texto(veiculos, i, "PLACA");
        for (size_t i = 0; i < motoristas.rows.size(); ++i) t.cpfsMotoristas << Texto(motoristas, i, "CPF_MOTO");
        // Both forecasts count from agora. At 08:00 the start is 08:10 and the end 08:00 of the
        // next day, so the planned duration is 23 hours and 50 minutes and not 24 hours.
        t.previsaoInicio = agora.addSecs(600);
        t.previsaoFim = agora.addSecs(24 * 3600);
        t.coordenadas = CampoRomaneio("POLYLINE_ROTEIRIZADOR");
        t.origem = {Texto(origem, 0, "NOME_FANTASIA"), Texto(origem, 0, "ENDERECO"), Texto(origem, 0, "CEP"),
                    Texto(origem, 0, "NUMERO"),        Texto(origem, 0, "BAIRRO"),   Texto(origem, 0, "CIDADE"),
                    Texto(origem, 0, "UF"),            Texto(origem, 0, "REFE_LATITUDE"),
                    Texto(origem, 0, "REFE_LONGITUDE"), {}};
        for (size_t i = 0; i < locais.rows.size(); ++i) {
            LocalTrafegus l = parada(locais, i);
            // The documents are filtered by the customer of this stop, so each stop carries its
            // own and not those of the whole manifest.
            l.conhecimentos = conhecimentos(conn_.query(
                sql::Q_ConhecimentosTrafegus,
                {{"CODIGO_EMPRESA", vCodigoEmpresa},
                 {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio},
                 {"CODIGO_CLIENTE", locais.rows[i][static_cast<size_t>(locais.columnIndex(QStringLiteral("CODIGO_CLIENTE")))]}}));
            t.locais.push_back(std::move(l));
        }
        // The destination is the first row of the last-delivery query. If that query is empty, the
        // stop is still sent, with its texts blank.
        t.destino = parada(destino, 0);
        t.destino.conhecimentos = conhecimentos(cteDestino);
        viagens.push_back(std::move(t));
    }

    const Json corpo = CorpoInserirViagem(viagens);
    // Trafegus has no lookup of a trip: a lost answer must not insert a second one
    const auto aberta = AbreEnvio(RegistroEnvio::ViagemTrafegus, static_cast<long long>(vSequencialRomaneio), ARecurso,
                                  TextoJson(corpo), AIdAPI);
    // No record means this trip may not be sent now; what would be repeated is the insertion
    // itself, so the method leaves before the call.
    if (!aberta) return false;
    const ChamadaPlataforma c = Trafegus().InserirViagem(rec.recurso, corpo);
    const RespostaPlataforma& r = c.resposta;
    const bool lida = r.respondeu && LeJson(r.corpo).has_value();
    if (!lida) {
        // FalhaTrafegus throws, and the send record still has to be closed with what happened. The
        // exception is caught for that alone.
        try {
            FalhaTrafegus(c, c.envio, identificacao,
                          QStringLiteral("Atenção! Falha no Envio de Viagem - ") + r.Exibicao() + kVeriqueConsole);
        } catch (const forms::EAbort&) {
            // after the failure's line, what became of the call
            FechaEnvio(*aberta, DesfechoFalha(r, false), r);
            // Thrown again so that the operation still ends as aborted; swallowing it would let
            // the code below read an answer that does not exist.
            throw;
        }
    }
    const QString cod = getCamposJsonString(r.corpo, QStringLiteral("cod_viagem")).trimmed();
    if (!cod.isEmpty() && CodigoTrafegusValido(cod)) {
        vStatusCode = r.status;
        // The trip's code is stored together with the conclusion of the send record.
        // AtualizarViagem, Resolve and Cancela depend on it to address the trip.
        ConcluiEnvio(*aberta, r, cod, sql::GravaViagemTrafegus,
                     {{"ID", cod}, {"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
        exibirLog(QStringLiteral("Viagem enviado com sucesso!"), LogColor::Green);
        registrarLogIntegracao(ARecurso, Inclusao, identificacao, r.corpo, c.envio, romaneio, r.status, AIdAPI);
        return true;
    }
    // refused: the error array in red; Envia stops before making the trip effective (a
    // "cod_viagem" that is not a code leaves the trip unknown: as good as no answer)
    RecusaTrafegus(ARecurso, TextoErroTrafegus(r.corpo), c, identificacao, romaneio, AIdAPI);
    FechaEnvio(*aberta, cod.isEmpty() ? Desfecho::Recusado : Desfecho::SemResposta, r);
    // The method returns true because an answer was received, so this is the mark that makes
    // EnviaTrafegus stop.
    vErro = true;
    return true;
}

// Makes an inserted trip effective. It is reached from Envia right after the insertion and from
// Resolve at status 1, and in both cases it takes the trip's code from the manifest.
bool TF_IntegracaoMonitoramentoViagens::AtualizarViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Efetivando Viagem"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    AbreRomaneio();  // the trip id the insertion just stored
    const QString romaneio = Numero(vSequencialRomaneio);
    // The last argument is the Trafegus request and not the manifest status: 1 makes the trip
    // effective and leads to status 2 here, while 2, in CancelarViagem, cancels it and leads to
    // status 3.
    const ChamadaPlataforma c = Trafegus().MudaStatusViagem(rec.recurso, CampoRomaneio("ID_VIAGEM_TRAFEGUS"), 1);
    const RespostaPlataforma& r = c.resposta;
    // A lost answer aborts with the manifest still at 1, so the operator can use Resolve
    // afterwards.
    if (!r.respondeu)
        FalhaTrafegus(c, c.envio, QStringLiteral("Efetivando viagem Pendente"),
                      QStringLiteral("Atenção! Falha na efetivação da viagem - ") + r.Exibicao() + kVeriqueConsole);
    const QString identificacao = QStringLiteral("Efetivando viagem");
    // Exactly 201 is the confirmation. A 200 goes to the refusal below, where RecusaTrafegus
    // stores it as kStatusFalha.
    if (r.status == 201) {
        vStatusCode = r.status;
        GravaStatusRomaneio(2);
        exibirLog(QStringLiteral("Viagem Efetivada com sucesso!"), LogColor::Green);
        registrarLogIntegracao(ARecurso, Inclusao, identificacao, r.corpo, c.envio, romaneio, r.status, AIdAPI);
        return true;
    }
    // the trip stays scheduled (status 1): Resolve makes it effective later
    RecusaTrafegus(ARecurso, r.Exibicao(), c, identificacao, romaneio, AIdAPI);
    return true;
}

// Cancels a scheduled or effective trip. Its failures go through FalhaRegistrada, which logs and
// returns, and not through the aborting path that AtualizarViagem takes for a lost answer.
bool TF_IntegracaoMonitoramentoViagens::CancelarViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("CancelarViagem"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // Rereads the manifest so that the code sent is the one stored now.
    AbreRomaneio();
    const QString romaneio = Numero(vSequencialRomaneio);
    const QString pendente = QStringLiteral("Cancelamento viagem Pendente");
    const ChamadaPlataforma c = Trafegus().MudaStatusViagem(rec.recurso, CampoRomaneio("ID_VIAGEM_TRAFEGUS"), 2);
    const RespostaPlataforma& r = c.resposta;
    if (!r.respondeu) {
        FalhaRegistrada(ARecurso, r, c.envio, pendente,
                        QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + r.Exibicao() + kVeriqueConsole,
                        AIdAPI);
        // It is unknown whether the trip was cancelled, so the status stays at 1 or 2 and Cancela
        // remains available.
        return false;
    }
    if (r.status == 201) {
        vStatusCode = r.status;
        // Status 3 closes the manifest on Trafegus: the checks then refuse Envia, Resolve and
        // another Cancela.
        GravaStatusRomaneio(3);
        exibirLog(QStringLiteral("Viagem Cancelada com sucesso!"), LogColor::Green);
        registrarLogIntegracao(ARecurso, Inclusao, QStringLiteral("Cancelamento viagem"), r.corpo, c.envio, romaneio,
                               r.status, AIdAPI);
        return true;
    }
    // a refusal: on screen and in the log; the manifest stays as it was
    FalhaRegistrada(ARecurso, r, c.envio, pendente, r.Exibicao(), AIdAPI);
    return true;
}

} // namespace zepra::monitoring
