/*
 * Runs three command-line operations on the route planner's data: importing a return, undoing one,
 * and producing an initial load. Each command takes its options out of ctx.args, rejects what is
 * left, and checks the usage before it resolves the company and works on the database. For an
 * import the company's layout then picks the path: the Visilog service or a kept list, the Ravex
 * retrieval, or a return file. The paths hand their outcome to shared printers that write to
 * stdout and turn the situation into the exit code. Usage errors and some refusals leave as
 * exceptions for the caller to report.
 */
#include "retornos.h"

#include "localizar.h"

#include "common/grid/display_format.h"
#include "common/u_zepra.h"
#include "monitoring/entradas_monitoramento.h"
#include "returns/importacao_rotas.h"
#include "returns/leitura_texto.h"
#include "returns/operacoes_retorno.h"
#include "returns/visilog/configuracao_visilog.h"
#include "returns/visilog/importacao_visilog_rotas.h"
#include "returns/visilog/processa_retorno_visilog.h"
#include "romaneios/carga_romaneio.h"
#include "routing/operacoes_roteirizacao.h"

#include <iostream>
#include <memory>
#include <set>

namespace zepra::cli {

using routing::PaginaCargaInicial;
using routing::ResultadoCarga;

namespace {

// The mask goes through fromLatin1, so it must stay within Latin-1. Brazilian settings write the
// decimal mark as a comma, which does not clash with the ';' that separates the CSV fields.
QString Numero(double v, const char* mascara) {
    return grid::formatFloat(QString::fromLatin1(mascara), v, grid::FormatSettings::brazilian());
}

// CSV gives one row per order, with the manifest's columns repeated on each; text gives one line
// per manifest with its orders indented below. A manifest with two orders is thus two CSV rows, or
// three lines of text.
void ImprimeRomaneios(const retornos::ResultadoImportacao& r, bool csv) {
    if (csv) {
        // The header is written even when there are no manifests. Its column order has to match
        // the row written in the loop below.
        std::cout << "romaneio;placa;veiculo;distancia;pedagio;pedido;ordem_carregamento;sequencia_entrega\n";
        // A manifest without orders produces no CSV row, whereas the text form still prints its
        // line. A null toll is an empty field here and a "-" in the text, so it can be told apart
        // from a toll of 0.
        for (const auto& m : r.romaneios)
            for (const auto& p : m.pedidos)
                std::cout << m.numero << ';' << terminalText(m.placa) << ';' << m.codigoVeiculo << ';'
                          << Numero(m.distancia, "0.###").toStdString() << ';'
                          << (m.pedagio.isNull() ? std::string() : Numero(m.pedagio.toDouble(), "0.00").toStdString())
                          << ';' << p.pedido << ';' << p.ordemCarregamento.toString().toStdString() << ';'
                          << p.sequenciaEntrega.toString().toStdString() << '\n';
        return;
    }
    for (const auto& m : r.romaneios) {
        // A vehicle code of 0 or less means that the plate has no registered vehicle; the Ravex
        // query turns a null code into 0 to land here.
        std::cout << "romaneio " << m.numero << ": placa " << terminalText(m.placa) << " ("
                  << (m.codigoVeiculo > 0 ? "veículo " + std::to_string(m.codigoVeiculo)
                                          : std::string("veículo não cadastrado"))
                  << "), " << Numero(m.distancia, "0.###").toStdString() << " km, pedágio "
                  << (m.pedagio.isNull() ? std::string("-") : Numero(m.pedagio.toDouble(), "0.00").toStdString())
                  << '\n';
        // The delivery sequence is left out when it is null, as it is for the orders that
        // ImportaRavex builds.
        for (const auto& p : m.pedidos)
            std::cout << "  pedido " << p.pedido << "  ordem de carregamento "
                      << p.ordemCarregamento.toString().toStdString()
                      << (p.sequenciaEntrega.isNull() ? std::string()
                                                      : "  sequência de entrega " + p.sequenciaEntrega.toString().toStdString())
                      << '\n';
    }
}

/// After an import that stored manifests: those above the capacity (or the alert threshold),
/// as warnings on stderr; they never change the outcome.
void AvisaCapacidade(const db::Connection& conn, int empresa, long long retorno) {
    // An id of 0 or less stands for no stored return, so there is nothing to measure and no query
    // is made.
    if (retorno <= 0) return;
    // The context carries no ui, unlike the one given to the imports, so a refusal has to be told
    // from r.desfecho below. It is told as a warning, because the manifests are already stored by
    // now.
    const auto r = romaneios::CalculaCarga({conn, empresa, nullptr, nullptr}, {retorno, 0, std::nullopt});
    if (!r.desfecho.ok()) {
        std::cerr << "Aviso: a carga dos romaneios não foi verificada: " << terminalMessage(r.desfecho.mensagem) << "\n";
        return;
    }
    // The alert threshold comes from the same calculation as the loads, so both belong to one
    // reading of the company's data.
    for (const QString& a : romaneios::AvisosCapacidade(r.romaneios, r.limiarAlerta))
        std::cerr << "Aviso: " << terminalMessage(a) << "\n";
}

/// A comma list of whole numbers of an option.
std::set<long long> Numeros(const QString& texto, const char* opcao) {
    // The set drops duplicates and sorts: "7, 3,,7" gives {3, 7}. Empty pieces between commas are
    // skipped, but a piece of blanks is not empty to split; it is trimmed afterwards and fails the
    // conversion.
    std::set<long long> out;
    for (const QString& parte : texto.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long n = parte.trimmed().toLongLong(&ok);
        // The conversion must consume the whole piece, so "12a" is refused rather than read as 12.
        if (!ok) throw UsageError(std::string("valor inválido em ") + opcao + ": " + terminalText(parte));
        out.insert(n);
    }
    // Reached with an empty set when the text is empty or holds nothing but commas.
    if (out.empty()) throw UsageError(std::string(opcao) + " precisa de ao menos um valor");
    return out;
}

// Turns the outcome of a load into the exit code: written or sent is success, refused is
// kSaidaFalha and a failed load is kSaidaErro. It prints no reason for a refusal or a failure.
int SaidaDaCarga(const ResultadoCarga& r) {
    // The path is shown whenever there is one, even after a failure, so that the user can find a
    // partial file; anything but Gravada marks it as incomplete.
    if (!r.caminho.isEmpty()) std::cout << terminalText(r.caminho) << (r.situacao == ResultadoCarga::Situacao::Gravada ? "" : "  (incompleto)") << '\n';
    switch (r.situacao) {
    case ResultadoCarga::Situacao::Gravada: return kSaidaSucesso;
    case ResultadoCarga::Situacao::Enviada:
        std::cout << "veículos enviados ao Ravex: " << r.registros << '\n';
        return kSaidaSucesso;
    case ResultadoCarga::Situacao::Recusada: return kSaidaFalha;
    case ResultadoCarga::Situacao::Falhou: return kSaidaErro;
    }
    // Catches a value that no case handles, so a situation added to the enum counts as an error
    // until it gets its own case.
    return kSaidaErro;
}

} // namespace

// ---- importar-retorno ------------------------------------------------------------------------

namespace {

/// The inconsistencies a table on the terminal shows; --csv lists them all.
constexpr size_t kInconsistenciasNaTabela = 100;

/// The inconsistency list: all of it as CSV, the first kInconsistenciasNaTabela as a table and
/// how many more there are.
void ImprimeInconsistencias(const retornos::TImportacaoRotas& importacao, bool csv) {
    const auto& grade = importacao.cxGridInconsistenciasDBTV;
    if (csv) {
        imprimeGrid(grade, std::cout, true);
        return;
    }
    // imprimeGrid gives back how many rows it printed, which is compared with the rows of the
    // view. With 130 inconsistencies the table shows 100 and the line below says 30 more of 130.
    const size_t impressas = imprimeGrid(grade, std::cout, false, kInconsistenciasNaTabela);
    const size_t total = grade.view().size();
    if (impressas < total)
        std::cout << "… e mais " << total - impressas << " inconsistência(s) de " << total
                  << " (--csv lista todas)\n";
}

/// What an import did, on stdout, and its exit code.
/// `parcial`: the import commits the accepted orders (Visilog), not all or nothing.
int SaidaDaImportacao(const retornos::TImportacaoRotas& importacao, bool verificar, bool csv, bool parcial = false) {
    // The exit code depends on the situation alone; `verificar`, `csv` and `parcial` change just
    // what is printed. The import must have finished before this is called, since everything is
    // read from its result.
    const auto& r = importacao.Resultado();
    using retornos::Situacao;
    switch (r.situacao) {
    case Situacao::Importado:
        // This status line comes before the manifests in both forms, so with --csv the column
        // header is on the second line of the output.
        std::cout << "retorno " << r.idRetorno << " importado\n";
        ImprimeRomaneios(r, csv);
        return kSaidaSucesso;
    case Situacao::Verificado:
        std::cout << "verificação: o arquivo pode ser importado; nada foi gravado\n";
        ImprimeRomaneios(r, csv);
        return kSaidaSucesso;
    case Situacao::Inconsistente:
        // `verificar` is tested before `gravado`, so a check cannot be reported as a partial
        // import, whatever the result says about storing.
        if (verificar) {
            std::cout << (parcial ? "verificação: os pedidos listados seriam recusados; nada foi gravado\n"
                                  : "verificação: o arquivo seria recusado; nada foi gravado\n");
        } else if (r.gravado) {
            // the Visilog import commits the accepted orders and stores the rest as inconsistencies
            std::cout << "retorno " << r.idRetorno << " importado em parte: " << r.pedidosAceitos
                      << " pedido(s) aceito(s), " << r.contador << " inconsistência(s) gravada(s)\n";
            // Printed just for a partial import, where accepted orders exist. With --csv the
            // manifests come first and the inconsistencies follow as a second table on the same
            // output.
            ImprimeRomaneios(r, csv);
        }
        // Common to the check, the partial import and the file refused as a whole; in the last
        // case this list is all that goes to stdout.
        ImprimeInconsistencias(importacao, csv);
        return kSaidaFalha;
    case Situacao::Recusado: return kSaidaFalha;
    case Situacao::Falha: return kSaidaErro;
    }
    return kSaidaErro;
}

/// A route list the user kept: UTF-8 text (a byte-order mark is dropped), or nothing (the
/// reason told as the import tells its failures).
std::optional<QString> LeListaDeRotas(ConsoleInteraction& ui, const QString& caminho) {
    QByteArray bytes;
    try {
        // A file that can't be read is reported by an exception, which becomes a message plus an
        // empty result, so the caller has one failure case to handle.
        bytes = retornos::LeArquivoRetorno(caminho);
    } catch (const std::exception& e) {
        ui.message(MessageKind::Error, retornos::MsgFalhaImportacao + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // The bytes are tested before decoding because fromUtf8 raises no error: it puts replacement
    // characters in place of invalid bytes, and damaged text would go on to the import.
    const qsizetype ruim = retornos::PrimeiroByteNaoUtf8(bytes);
    // The index is zero-based and negative when all the bytes are valid. The message adds 1, so a
    // bad first byte is told as position 1.
    if (ruim >= 0) {
        ui.message(MessageKind::Error,
                   retornos::MsgFalhaImportacao +
                       QStringLiteral("o arquivo \"%1\" não é texto UTF-8 (byte inválido na posição %2).")
                           .arg(caminho)
                           .arg(ruim + 1));
        return std::nullopt;
    }
    QString texto = QString::fromUtf8(bytes);
    // One mark at the very start is removed; the same character further on is kept as part of the
    // text.
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
    return texto;
}

/// Layout 2: the routes of the period from the Visilog service, or a kept route list.
int ImportaVisilog(Context& ctx, const returns::visilog::PedidoRetornoVisilog& pedido,
                   const std::optional<QString>& json, const std::optional<QString>& salvarJson, bool verificar,
                   bool csv) {
    namespace vl = returns::visilog;
    vl::OpcoesRetornoVisilog opcoes;
    if (json) {
        opcoes.rotas = LeListaDeRotas(ctx.ui, *json);
        // Stopping here matters: an empty `rotas` is also what the options hold when --json was
        // not given, so going on would look like a request to fetch the routes from the service.
        if (!opcoes.rotas) return kSaidaErro;
    }
    if (salvarJson) opcoes.salvarEm = *salvarJson;
    // the command line prints the inconsistencies instead of showing the window
    opcoes.mostraJanela = [](vl::TF_ImportacaoVisilogRotas&) {};
    // Sets the import object up before it runs. SomenteVerificar has to be in place by then for
    // --verificar to have effect, and DetalhaRomaneios asks for the manifest details that
    // ImprimeRomaneios prints.
    opcoes.antesDeImportar = [verificar](vl::TF_ImportacaoVisilogRotas& i) {
        i.SomenteVerificar = verificar;
        i.DetalhaRomaneios = true;
    };
    // Starts as an error, so a run that ends without reaching depoisDeImportar does not pass for
    // success.
    int saida = kSaidaErro;
    // Captures by reference, so it must not outlive this function; the result has to be read here,
    // while the import object is at hand. The capacity check comes after the exit code is settled
    // and does not alter it.
    opcoes.depoisDeImportar = [&](vl::TF_ImportacaoVisilogRotas& i) {
        saida = SaidaDaImportacao(i, verificar, csv, true);
        if (i.Resultado().gravado && !verificar) AvisaCapacidade(ctx.conn, pedido.empresa, i.Resultado().idRetorno);
    };
    try {
        // A period without routes is a refusal and overrides `saida`. Just ErroVisilog is turned
        // into an exit code here; other exceptions go on to the caller.
        if (vl::ProcessaRetornoVisilog(ctx.conn, ctx.ui, pedido, opcoes).semRotas) return kSaidaFalha;
    } catch (const vl::ErroVisilog& e) {
        std::cerr << "Erro: " << terminalMessage(QString::fromUtf8(e.what())) << '\n';
        return kSaidaErro;
    }
    return saida;
}

/// Layout 4: the routes after the last retrieval, through the trip-monitoring window (its
/// lines on stderr); then each new return with its manifest and orders in loading order.
int ImportaRavex(Context& ctx, int empresa, bool csv) {
    // Must be read before the retrieval, as the new returns are recognised by an id above this
    // mark. It is the highest id over all companies, and 0 for an empty table, so the first return
    // is also found.
    const long long antes =
        ctx.conn.queryValue("SELECT COALESCE(MAX(ID_RETORNO_ROTEIRIZADOR), 0) FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR")
            .toLongLong();
    // The outcome is kept for the exit code at the end. What was stored is read back from the
    // database instead, so routes saved before an error are still listed.
    const monitoring::ResultadoMonitoramento h = monitoring::BuscaRotasRavex({ctx.conn, empresa, &ctx.ui, nullptr});
    // The company filter leaves out returns that another company stored meanwhile. The LEFT JOIN
    // keeps a return that has no orders, and ordering by return id first keeps its rows together,
    // which the grouping below depends on.
    const auto linhas = ctx.conn.query(
        "SELECT R.ID_RETORNO_ROTEIRIZADOR, RO.SEQUENCIAL_ROMANEIO, RRP.PLACA, COALESCE(RO.CODIGO_VEICULO, 0),"
        "       COALESCE(RO.KM_FINAL, 0), RRP.SEQUENCIAL_PEDIDO, RRP.ORDEM_CARREGAMENTO"
        "  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR R"
        "  JOIN ZEPRA_VEN.ROMANEIO RO ON RO.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR"
        "  LEFT JOIN ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RRP"
        "         ON RRP.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR"
        " WHERE R.ID_RETORNO_ROTEIRIZADOR > :ANTES AND R.CODIGO_EMPRESA = :EMPRESA"
        " ORDER BY R.ID_RETORNO_ROTEIRIZADOR, RRP.ORDEM_CARREGAMENTO, RRP.SEQUENCIAL_PEDIDO",
        {{"ANTES", antes}, {"EMPRESA", empresa}});
    retornos::ResultadoImportacao r;
    std::vector<long long> ids;
    for (const auto& l : linhas.rows) {
        const long long id = l[0].toLongLong();
        // A change of id opens a new manifest: rows with ids 41, 41, 42 give two manifests, with
        // two orders and one. The manifest fields are taken from the first row of each id, so this
        // relies on one manifest per return.
        if (ids.empty() || ids.back() != id) {
            ids.push_back(id);
            retornos::RomaneioCriado m;
            m.numero = l[1].toLongLong();
            m.placa = l[2].toString();
            m.codigoVeiculo = l[3].toInt();
            m.distancia = l[4].toDouble();
            r.romaneios.push_back(m);
        }
        // The order is null when the LEFT JOIN found none; the manifest then stays with an empty
        // list. The delivery sequence is not queried and goes in as a null value.
        if (!l[5].isNull())
            r.romaneios.back().pedidos.push_back({l[5].toLongLong(), l[6], QVariant()});
    }
    if (!csv)
        for (long long id : ids) std::cout << "retorno " << id << " importado\n";
    if (ids.empty() && !csv) std::cout << "nenhuma rota importada\n";
    ImprimeRomaneios(r, csv);
    // Each return is checked by itself, because AvisaCapacidade takes a single return id.
    for (long long id : ids) AvisaCapacidade(ctx.conn, empresa, id);
    // Finding no new routes is still a success. One red line makes the exit code a failure even
    // when other routes were stored and printed above.
    return h.executado && !h.houveErro ? kSaidaSucesso : kSaidaFalha;
}

} // namespace

// Options of every layout are taken first, because the layout that decides which of them are valid
// is read from the database later. Each branch below then refuses those that do not belong to it.
int importarRetorno(Context& ctx) {
    const auto arquivo = takeOption(ctx.args, "arquivo");
    const auto json = takeOption(ctx.args, "json");
    const auto salvarJson = takeOption(ctx.args, "salvar-json");
    const bool forcaMonitoramento = takeFlag(ctx.args, "monitoramento");
    const bool verificar = takeFlag(ctx.args, "verificar");
    const bool csv = takeFlag(ctx.args, "csv");
    requireNoMoreArgs(ctx, "importar-retorno");
    if (arquivo && arquivo->isEmpty()) throw UsageError("--arquivo precisa do caminho do arquivo");
    if (json && json->isEmpty()) throw UsageError("--json precisa do caminho do arquivo");
    if (salvarJson && salvarJson->isEmpty()) throw UsageError("--salvar-json precisa do caminho do arquivo");
    if (json && salvarJson)
        throw UsageError("--salvar-json guarda a resposta do serviço; com --json o serviço não é chamado");
    // Checked when both ends are given; equal dates pass as a period of one day.
    if (ctx.de && ctx.ate && *ctx.de > *ctx.ate) throw UsageError("--de é posterior a --ate");

    const int empresa = requireEmpresa(ctx);
    const retornos::ParametrosRetorno parametros = retornos::LeParametrosRetorno(ctx.conn, empresa);
    const int layout = parametros.layout;

    if (layout == routing::LayoutVisilog) {
        if (arquivo) throw UsageError("o layout 2 (Visilog) busca as rotas no serviço: use --json F para uma lista guardada, não --arquivo");
        // The date comes from the database server, so the default period does not depend on the
        // clock of the machine running the command.
        if (forcaMonitoramento) throw UsageError("--monitoramento só vale para o layout Pathfind (3)");
        // the routing window's period unless one is given
        const QDate hoje = DataHoraServidor(ctx.conn).date();
        // Each end falls back on its own, and both defaults count from the server's date: on 31/03
        // with neither option the period is 01/03 to 31/03.
        const returns::visilog::PedidoRetornoVisilog pedido{empresa, parametros.usuarioVisilog, parametros.senhaVisilog,
                                                            ctx.de.value_or(hoje.addDays(-30)), ctx.ate.value_or(hoje)};
        return ImportaVisilog(ctx, pedido, json, salvarJson, verificar, csv);
    }
    if (layout == routing::LayoutRavex) {
        if (arquivo || json || salvarJson)
            throw UsageError("o layout 4 (Ravex 2.0) busca as rotas no Ravex: sem --arquivo, --json ou --salvar-json");
        if (forcaMonitoramento) throw UsageError("--monitoramento só vale para o layout Pathfind (3)");
        if (verificar) throw UsageError("--verificar não vale para o layout 4: cada rota do Ravex é gravada ao chegar");
        return ImportaRavex(ctx, empresa, csv);
    }
    // The two service layouts have returned by now, so what gets past this test reads a file. This
    // is a Refusal and not a UsageError because the company's configuration is the obstacle, not
    // the command line.
    if (layout != routing::LayoutPathfind && layout != routing::LayoutRoadnet)
        throw Refusal(QStringLiteral("A empresa %1 não importa arquivos de retorno (layout %2).")
                          .arg(empresa)
                          .arg(layout)
                          .toStdString());
    if (json || salvarJson) throw UsageError("--json e --salvar-json são do layout 2 (Visilog)");
    if (!arquivo) throw UsageError("importar-retorno precisa de --arquivo F");

    if (layout == routing::LayoutRoadnet && forcaMonitoramento)
        throw UsageError("--monitoramento só vale para o layout Pathfind (3)");
    retornos::OpcoesArquivoRetorno opcoes;
    opcoes.roadnet = layout == routing::LayoutRoadnet;
    // The flag can turn the monitoring layout on but not off: without it the company's parameter
    // decides.
    opcoes.monitoramento = forcaMonitoramento || parametros.monitoramento;
    opcoes.idTipoDespesaPedagio = parametros.idTipoDespesaPedagio;
    opcoes.somenteVerificar = verificar;
    opcoes.detalhaRomaneios = true;
    const auto r = retornos::ImportaArquivoRetorno({ctx.conn, empresa, &ctx.ui, nullptr}, *arquivo, opcoes);
    const int saida = SaidaDaImportacao(*r.importacao, verificar, csv);
    // A check undoes its transaction at the end, so there would be no stored return to measure.
    // The exit code is already taken, and the warnings leave it as it is.
    if (r.importacao->Resultado().gravado && !verificar)
        AvisaCapacidade(ctx.conn, empresa, r.importacao->Resultado().idRetorno);
    return saida;
}

// The help repeats by hand values that live in the code: the 100 rows of kInconsistenciasNaTabela
// and the 30 days of the default Visilog period. Change them together.
Command comandoImportarRetorno() {
    return {"importar-retorno",
            "importa o retorno do roteirizador (o \"&Processar Retorno\" da janela)",
            "--arquivo F [--monitoramento] [--verificar] [--csv]   (layouts 3 e 5)\n"
            "       importar-retorno [--json F | --salvar-json F] [--verificar] [--csv]   (layout 2)\n"
            "       importar-retorno [--csv]   (layout 4)",
            {{"--arquivo F", "o arquivo de retorno (Windows-1252) a importar (layouts 3 e 5; obrigatória)"},
             {"--monitoramento", "lê o layout Pathfind do monitoramento de viagens (idRoute) mesmo "
                                 "quando os parâmetros da empresa não o escolhem"},
             {"--json F", "layout 2: importa a lista de rotas guardada no arquivo F (texto UTF-8), "
                          "sem chamar o serviço Visilog"},
             {"--salvar-json F", "layout 2: grava em F a resposta do serviço (a lista de rotas) "
                                 "antes de importá-la"},
             {"--verificar", "lê, testa cada pedido e grava tudo dentro de uma transação desfeita "
                             "no fim: mostra o que a importação criaria, sem gravar nada"},
             {"--csv", "romaneios e inconsistências separados por ';', todas as inconsistências "
                       "(sem ela, texto, e só as 100 primeiras inconsistências)"}},
            "O layout da empresa (LAYOUT_EXPORTACAO_DADOS) escolhe a importação: 3 Pathfind (o\n"
            "layout do monitoramento quando UTILIZA_MONITORAMENTO_VIAGEM = 1 e LAYOUT_INTEGRACAO =\n"
            "P, ou com --monitoramento), 5 Roadnet, 2 Visilog. Importado: mostra o número do novo\n"
            "retorno e os romaneios com seus pedidos na ordem de carregamento. Nos arquivos (3 e 5)\n"
            "com inconsistências nada é gravado e a lista (Pedido, Placa, Mensagem) vai para a\n"
            "saída; um arquivo com os mesmos bytes já importado para a empresa (e não desfeito) é\n"
            "recusado. No layout 2 as rotas do período (--de/--ate; padrão: os últimos 30 dias)\n"
            "vêm do serviço Visilog da instalação (seção [Visilog] do zepra.ini, ZEPRA_INI), com o\n"
            "usuário e a senha dos parâmetros da empresa; os pedidos aceitos são gravados e os\n"
            "recusados ficam gravados como inconsistências, listadas na saída. A mensagem da\n"
            "importação vai para stderr. Os layouts 3 e 5 não usam o período. No layout 4 (Ravex\n"
            "2.0) a janela de monitoramento busca no Ravex as rotas do dia seguinte à última busca\n"
            "(o ponteiro do recurso obterRotas): cada rota vira um retorno com seu romaneio e os\n"
            "pedidos na ordem de carregamento; as linhas de progresso vão para stderr e cada\n"
            "chamada fica no log de integração (log-integracao). Uma rota já gravada (seu id do\n"
            "Ravex num romaneio da empresa) é pulada, e uma rota com pedido recusado não para as\n"
            "seguintes. Quando nenhum pedido de uma rota foi aceito, a pergunta decide se o período\n"
            "fica concluído (--sim: sim; sem terminal: não, e a próxima busca repete o período).",
            {{kSaidaSucesso, "importado (com --verificar: a importação passaria)"},
             {kSaidaFalha, "recusado: inconsistências (listadas; no layout 2 os pedidos aceitos "
                           "foram gravados), arquivo já importado, arquivo vazio ou sem cabeçalho "
                           "válido, idRoute diferente, período sem rotas no serviço (layout 2), "
                           "layout sem importação de retorno, empresa inexistente ou sem permissão, "
                           "outra importação da empresa em andamento; layout 4: uma linha "
                           "vermelha (pedido recusado, veículo não cadastrado, falha do Ravex; as "
                           "rotas anteriores ficam gravadas)"},
             {kSaidaUso, "uso incorreto"},
             {kSaidaErro, "falhou: arquivo ilegível, lista de rotas que não é JSON ou não é "
                          "UTF-8, valor que não converte, configuração ou falha do serviço Visilog, "
                          "erro do banco; nada foi gravado"}},
            importarRetorno};
}

// ---- desfazer-retorno ------------------------------------------------------------------------

int desfazerRetorno(Context& ctx) {
    // Asks, undoes, and then judges the result by whether the return's row still exists, not by
    // the answer of DesfazRetorno. A "No" takes the same path: the row is still there and the
    // command ends as not undone.
    const auto texto = takeOption(ctx.args, "retorno");
    requireNoMoreArgs(ctx, "desfazer-retorno");
    if (!texto) throw UsageError("desfazer-retorno precisa de --retorno N");
    bool ok = false;
    const long long id = texto->toLongLong(&ok);
    if (!ok || id <= 0) throw UsageError("retorno inválido: " + terminalText(*texto));

    const int empresa = requireEmpresa(ctx);
    // Ensures that the return belongs to the chosen company before anything is asked. Just the
    // presence of a row counts; the selected date is not used.
    const auto q = ctx.conn.query("SELECT R.DATA_IMPORTACAO FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR R "
                                  "WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID AND R.CODIGO_EMPRESA = :EMPRESA",
                                  {{"ID", id}, {"EMPRESA", empresa}});
    if (q.rows.empty())
        throw Refusal(QStringLiteral("O retorno %1 não existe na empresa %2.").arg(id).arg(empresa).toStdString());

    // told as the window's "Excluir Rota" tells it
    if (ctx.ui.confirm(retornos::MsgPerguntaDesfazer)) {
        // Read after the user agreed, since nothing else needs it. Under the Ravex layout
        // DesfazRetorno gets the flag, and its own message is shown before the general one.
        const bool ravex = retornos::LeParametrosRetorno(ctx.conn, empresa).layout == routing::LayoutRavex;
        const auto d = retornos::DesfazRetorno({ctx.conn, empresa, &ctx.ui, nullptr}, id, ravex);
        if (ravex) ctx.ui.message(MessageKind::Information, d.mensagem);
        ctx.ui.message(MessageKind::Information, d.ok() ? retornos::MsgDesfazerConcluido : retornos::MsgRotaNaoDesfeita);
    }

    // Has to run after the attempt, as a missing row is the proof of success. The id alone is
    // enough here, because the company was matched above.
    const auto depois = ctx.conn.query("SELECT R.INCONSISTENCIAS FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR R "
                                       "WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID", {{"ID", id}});
    if (depois.rows.empty()) {
        std::cout << "retorno " << id << " desfeito\n";
        return kSaidaSucesso;
    }
    // The column may be null, for instance after a "No" on a return without inconsistencies; then
    // nothing is printed and the exit code alone tells the result.
    if (!depois.rows[0][0].isNull()) std::cout << terminalMessage(depois.rows[0][0].toString()) << '\n';
    return kSaidaFalha;
}

Command comandoDesfazerRetorno() {
    return {"desfazer-retorno",
            "desfaz os romaneios de um retorno importado (o \"Excluir Rota\" da página Roteirizados)",
            "--retorno N",
            {{"--retorno N", "o código do retorno (ID_RETORNO_ROTEIRIZADOR) da empresa (obrigatória)"}},
            "Pergunta \"Deseja desfazer a rota importada pelo sistema?\" (--sim responde Sim). O\n"
            "servidor desfaz os romaneios do retorno e apaga o retorno; quando não pode (romaneio\n"
            "expedido, com nota, enviado ao monitoramento…) o retorno fica e o motivo, gravado no\n"
            "campo Inconsistências, vai para a saída. No layout 4 (Ravex 2.0) nada é desfeito.\n"
            "Não usa o período (--de/--ate).",
            exitCodes("o retorno foi desfeito",
                      "não desfeito (motivo na saída, resposta Não, layout 4), retorno inexistente "
                      "na empresa, empresa sem permissão ou falha do banco"),
            desfazerRetorno};
}

// ---- carga-inicial ---------------------------------------------------------------------------

int cargaInicial(Context& ctx) {
    if (ctx.args.isEmpty() || ctx.args.front().startsWith(QLatin1String("--")))
        throw UsageError("carga-inicial precisa de produtos, veiculos ou clientes");
    const QString tipo = ctx.args.takeFirst();
    const bool todos = takeFlag(ctx.args, "todos");
    const auto grupos = takeOption(ctx.args, "grupos");
    const auto veiculos = takeOption(ctx.args, "veiculos");
    requireNoMoreArgs(ctx, "carga-inicial");

    PaginaCargaInicial pagina;
    if (tipo == QLatin1String("produtos")) {
        pagina = PaginaCargaInicial::Produtos;
        if (veiculos) throw UsageError("--veiculos é da carga de veículos");
        if (todos == grupos.has_value()) throw UsageError("carga-inicial produtos precisa de --grupos F:G,… ou de --todos");
    } else if (tipo == QLatin1String("veiculos")) {
        pagina = PaginaCargaInicial::Veiculos;
        if (grupos) throw UsageError("--grupos é da carga de produtos");
        if (todos == veiculos.has_value()) throw UsageError("carga-inicial veiculos precisa de --veiculos N,… ou de --todos");
    } else if (tipo == QLatin1String("clientes")) {
        pagina = PaginaCargaInicial::Clientes;
        // Clients are chosen by the period alone, so any option that marks records is refused
        // instead of being ignored.
        if (todos || grupos || veiculos) throw UsageError("a carga de clientes não marca registros");
    } else {
        throw UsageError("carga desconhecida: " + terminalText(tipo) + " (produtos, veiculos ou clientes)");
    }

    // Filled by position, so the order must follow the fields of RegistrosCarga. Groups and
    // vehicles start empty and are added below; the dates go in as given, set or not, with no
    // default applied here.
    routing::RegistrosCarga registros{pagina, todos, {}, {}, {ctx.de, ctx.ate}};
    if (grupos) {
        // FAMÍLIA:GRUPO pairs
        for (const QString& parte : grupos->split(u',', Qt::SkipEmptyParts)) {
            // "10:3, 10:4" gives the pairs (10, 3) and (10, 4). A piece without exactly two parts,
            // such as "10" or "10:3:1", leaves both flags false and is refused along with parts
            // that are not numbers.
            const auto fg = parte.trimmed().split(u':');
            bool okF = false, okG = false;
            const int f = fg.size() == 2 ? fg[0].toInt(&okF) : 0;
            const int g = fg.size() == 2 ? fg[1].toInt(&okG) : 0;
            if (!okF || !okG) throw UsageError("grupo inválido em --grupos (use FAMÍLIA:GRUPO): " + terminalText(parte));
            registros.grupos.insert({f, g});
        }
    }
    if (veiculos) registros.veiculos = Numeros(*veiculos, "--veiculos");

    // The company is resolved once the whole command line has been accepted, so a usage error is
    // reported before any question of company or permission.
    const operacao::Contexto contexto{ctx.conn, requireEmpresa(ctx), &ctx.ui, nullptr};
    const routing::ResultadoCargaInicial r = routing::GeraCargaInicial(contexto, registros);
    // A refusal that carries a message is told here and ends the command. One without a message
    // falls through, and SaidaDaCarga derives the exit code from the load itself.
    if (r.desfecho.classe == operacao::Classe::Recusado && !r.desfecho.mensagem.isEmpty()) {
        std::cerr << "Erro: " << terminalMessage(r.desfecho.mensagem) << "\n";
        return kSaidaFalha;
    }
    // a refused search or load was told on the way (and wrote no file)
    const int saida = SaidaDaCarga(r.carga);
    // The count follows the file's path and is shown just when the file was completely written.
    if (pagina == PaginaCargaInicial::Clientes && r.carga.situacao == ResultadoCarga::Situacao::Gravada)
        std::cout << "clientes da lista: " << r.clientes << '\n';
    return saida;
}

// The positional words listed here are the ones cargaInicial compares against, so a new kind of
// load needs both places changed, as well as the usage messages that name the three.
Command comandoCargaInicial() {
    return {"carga-inicial",
            "envia ao roteirizador a carga inicial de produtos, veículos ou clientes (o \"Gerar "
            "Carga\" da página Carga Inicial)",
            "produtos|veiculos|clientes [--todos | --grupos F:G,… | --veiculos N,…]",
            {{"produtos", "os produtos ativos dos grupos marcados (família × grupo)"},
             {"veiculos", "os veículos ativos marcados (não no layout 5; no layout 4 enviados ao Ravex)"},
             {"clientes", "os clientes dos pedidos faturados no período (--de/--ate)"},
             {"--todos", "marca todos os grupos ou veículos da lista"},
             {"--grupos F:G,…", "marca esses pares família:grupo da lista de grupos"},
             {"--veiculos N,…", "marca esses veículos (código) da lista de veículos"}},
            "Grava os arquivos do layout da empresa (Pathfind ou Roadnet) na pasta de exportação\n"
            "(CAMINHO_GRAVACAO_ARQUIVO_EXP) e mostra o caminho do arquivo gravado. Produtos e\n"
            "veículos perguntam antes (--sim responde Sim). Clientes: período (--de/--ate) por\n"
            "padrão os últimos 360 dias até a data do servidor, sobre a data de faturamento quando\n"
            "ROTEIRIZAR_PEDIDOS_FILTRO é F e a de emissão nos outros casos. Uma carga por empresa\n"
            "de cada vez. No layout 4 (Ravex 2.0) os veículos marcados vão ao Ravex pela janela de\n"
            "monitoramento (tipo do veículo e transportadora antes, quando faltam); as linhas de\n"
            "progresso vão para stderr e cada chamada fica no log de integração.",
            {{kSaidaSucesso, "o arquivo foi gravado (layout 4: os veículos foram enviados)"},
             {kSaidaFalha, "recusada: nada marcado, resposta Não, carga que o layout não oferece, "
                           "código fora da lista, empresa sem permissão, outra carga em andamento"},
             {kSaidaUso, "uso incorreto"},
             {kSaidaErro, "a gravação do arquivo falhou (a mensagem do escritor vai para stderr); "
                          "layout 4: o envio de um veículo falhou (linha vermelha; os outros seguiram)"}},
            cargaInicial};
}

} // namespace zepra::cli
