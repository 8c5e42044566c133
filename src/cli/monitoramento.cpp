/*
 * Implements the commands that send orders and manifests to a monitoring platform, show the
 * integration log and settle calls whose answer was lost. Handlers share one order of work: take
 * the options, refuse leftovers, then resolve the company where one is needed and call the routing
 * or monitoring code, turning its result into an exit code. Calls without an answer link the
 * commands: the log lists them, a send stops on them, and the user either resends them by number
 * or records the id the platform gave. The two log listings are built as in-memory datasets and
 * printed by imprimeGrid, like the other lists.
 */
#include "monitoramento.h"

#include "localizar.h"

#include "common/grid/grid.h"
#include "monitoring/entradas_monitoramento.h"
#include "monitoring/log_integracao.h"
#include "routing/operacoes_roteirizacao.h"

#include <iostream>
#include <optional>
#include <set>

namespace zepra::cli {

namespace {

// The whole trimmed text has to be a number above zero: " 15 " gives 15, while "12x", "0", "-3",
// blank text and values beyond long long are refused. The option name is passed in so that the
// message points at the right argument.
long long numeroPositivo(const QString& texto, const char* opcao) {
    bool ok = false;
    const long long n = texto.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        throw UsageError(std::string("valor inválido em --") + opcao + ": " + terminalText(texto));
    return n;
}

/// --reenviar N[,N…]: the calls left without an answer that the user chose to send again.
std::set<long long> chamadasAReenviar(Context& ctx) {
    std::set<long long> out;
    const auto texto = takeOption(ctx.args, "reenviar");
    // An absent option yields an empty set, meaning nothing is to be resent. An option that is
    // present but names no call, such as ",", is an error further down, so the two cases can't be
    // confused.
    if (!texto) return out;
    // Repeated numbers collapse in the set, so "51,51" asks for a single resend.
    for (const QString& parte : texto->split(u',', Qt::SkipEmptyParts)) out.insert(numeroPositivo(parte, "reenviar"));
    if (out.empty()) throw UsageError("--reenviar precisa do número da chamada (veja log-integracao --em-andamento)");
    return out;
}

/// Each call to send again must be one left without an answer by this manifest or order of
/// the company: anything else is refused before a call is made.
void confereReenvios(const Context& ctx, const std::set<long long>& chamadas, int empresa,
                     std::optional<long long> romaneio, std::optional<long long> pedido) {
    // With no calls to check the loop doesn't run and nothing is looked up, so callers need no
    // test of their own for an absent --reenviar.
    const monitoring::EnviosMonitoramento envios(ctx.conn);
    for (const long long c : chamadas) {
        // An unknown call number gives an empty result, which fails the test below just like a
        // call of another company.
        const auto e = envios.Le(c);
        // Callers pass either a manifest or an order, and the manifest decides which field is
        // compared: call 51 recorded for manifest 900 is refused when 901 is being sent. The
        // stored order is tested for a value first because two empty optionals compare equal,
        // which would let a call without an order match.
        const bool dela = e && e->empresa == empresa && e->situacao == QLatin1Char(monitoring::situacao_envio::EmAndamento) &&
                          (romaneio ? e->romaneio && *e->romaneio == *romaneio : e->pedido && e->pedido == pedido);
        // The first call that doesn't match throws and ends the check, so one wrong number in the
        // list blocks the whole operation, including the valid ones.
        if (!dela)
            throw Refusal(QStringLiteral("A chamada %1 não é uma chamada sem resposta %2 %3 da empresa %4: nada foi "
                                         "enviado (as chamadas sem resposta: log-integracao --em-andamento).")
                              .arg(c)
                              .arg(romaneio ? QStringLiteral("do romaneio") : QStringLiteral("do pedido"))
                              .arg(romaneio ? *romaneio : pedido.value_or(0))
                              .arg(empresa)
                              .toStdString());
    }
}

/// After an operation stopped on (or lost) a call: the two ways out, as commands to type.
void explicaChamadaParada(const Context& ctx, const std::optional<monitoring::EnvioMonitoramento>& c, int empresa,
                          const std::string& operacao) {
    // Nothing to explain when no call was left hanging, which lets the callers invoke this after
    // success and failure alike.
    if (!c) return;
    const QString plataforma = monitoring::PlataformaRegistro(c->registro);
    // The period the user gave is repeated in the resend command, because enviar-pedido searches
    // the pending page within it: without it the default period would apply and the order might
    // not be found. Limits not given are left out.
    std::string periodo;
    if (ctx.de) periodo += " --de " + ctx.de->toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    if (ctx.ate) periodo += " --ate " + ctx.ate->toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    // The company and period go before the operation name, as the command line expects them. For
    // company 2 and order 77 stopped on call 51, the resend line reads: roteirizacao --empresa 2
    // enviar-pedido --pedido 77 --reenviar 51.
    const std::string base = "roteirizacao --empresa " + std::to_string(empresa);
    // The register command shows --id just for record kinds that have one, which matches what
    // registraId demands and refuses.
    std::cerr << "A chamada " << c->id << " (" << terminalText(c->Descricao()) << ") ficou sem resposta. Verifique no "
              << plataforma.toStdString() << " e então:\n"
              << "  se não está lá, reenvie:  " << base << periodo << ' ' << operacao << " --reenviar " << c->id
              << '\n'
              << "  se está, registre-"
              << (monitoring::RegistroFeminino(c->registro) ? "a" : "o") << ":  " << base
              << " monitoramento registra-id --chamada " << c->id
              << (monitoring::RegistroTemId(c->registro) ? " --id ID" : "") << '\n';
}

} // namespace

// Sends one pending order. The arguments are fully checked before the company is resolved, and the
// order is then looked up in the pending list, so an order outside that page or period never
// reaches the sending step.
int enviarPedido(Context& ctx) {
    const auto texto = takeOption(ctx.args, "pedido");
    const std::set<long long> reenviar = chamadasAReenviar(ctx);
    requireNoMoreArgs(ctx, "enviar-pedido");
    if (!texto) throw UsageError("enviar-pedido precisa de --pedido N");
    const long long pedido = numeroPositivo(*texto, "pedido");

    const int empresa = requireEmpresa(ctx);
    const operacao::Contexto contexto{ctx.conn, empresa, &ctx.ui, nullptr};
    const routing::ListaLocalizada pendentes = routing::LocalizaPedidoPendente(contexto, pedido, {ctx.de, ctx.ate});
    if (!pendentes.desfecho.ok()) {
        // an empty message: the refused search was told on the way
        if (!pendentes.desfecho.mensagem.isEmpty())
            std::cerr << "Erro: " << pendentes.desfecho.mensagem.toStdString() << "\n";
        return kSaidaFalha;
    }
    // Has to stay ahead of the send: a number that isn't an unanswered call of this order throws
    // here, while nothing has gone out. The empty manifest makes the check compare the order.
    confereReenvios(ctx, reenviar, empresa, std::nullopt, pedido);
    const routing::ResultadoHandoff r = routing::EnviaPedidoRavex(pendentes.Janela(), reenviar);
    // Called whatever the outcome; the operation text passed in is the command the user would type
    // again, without --reenviar, which is appended there.
    explicaChamadaParada(ctx, r.chamadaParada, empresa, "enviar-pedido --pedido " + std::to_string(pedido));
    // Both conditions are needed: a run that was never carried out may carry no error flag, and it
    // still has to count as a failure.
    return r.executado && !r.houveErro ? kSaidaSucesso : kSaidaFalha;
}

// The option names in this text are plain strings, independent of those enviarPedido takes from
// the arguments, so a renamed option has to be changed in both places.
Command comandoEnviarPedido() {
    return {"enviar-pedido",
            "envia ao Ravex um pedido pendente com os cadastros que lhe faltam (o \"Enviar\" do layout 4)",
            "--pedido N [--reenviar C]",
            {{"--pedido N", "o pedido (precisa estar na página Pendentes da empresa no período)"},
             {"--reenviar C[,C…]", "reenvia o pedido ou item da chamada C que ficou sem resposta (só depois de "
                                   "verificar que o Ravex não o tem)"}},
            "Só para empresas do layout Ravex 2.0 (LAYOUT_EXPORTACAO_DADOS = 4). Pela janela de\n"
            "monitoramento: envia o tipo de cliente, o cliente e os produtos que o Ravex ainda não\n"
            "conhece, o pedido e seus itens, e marca o pedido como enviado (\"API\"). As linhas de\n"
            "progresso vão para stderr; cada chamada fica no log de integração (log-integracao).\n"
            "Período (--de/--ate): o da página Pendentes, por padrão os últimos 30 dias.\n"
            "Um envio do mesmo pedido por vez: outra sessão espera até 10 s e então é recusada.\n"
            "O Ravex não tem consulta de pedido: se a resposta do envio do pedido ou de um item se\n"
            "perde, a chamada fica sem resposta e o próximo envio para nela; verifique no Ravex e\n"
            "use --reenviar C ou monitoramento registra-id --chamada C --id ID.",
            exitCodes("o pedido foi enviado e marcado",
                      "a empresa não é do layout 4, o pedido não está na lista, ou uma chamada falhou "
                      "(linha vermelha)"),
            enviarPedido};
}

namespace {

// Carries over the part of the log filter that also applies to unanswered calls. Status, free text
// and row limit are dropped, and a date is set just when it is valid, so an open period stays
// open. The --em-andamento listing and the notice after the log both use it, so their criteria
// agree.
monitoring::FiltroEnvios filtroEnvios(const monitoring::FiltroLog& f) {
    monitoring::FiltroEnvios fe;
    fe.idApi = f.idApi;
    fe.recurso = f.recurso;
    fe.chave = f.chave;
    if (f.de.isValid()) fe.de = f.de;
    if (f.ate.isValid()) fe.ate = f.ate;
    return fe;
}

/// log-integracao --em-andamento: the platform writes left without an answer, oldest first.
int chamadasEmAndamento(Context& ctx, const monitoring::FiltroLog& f, bool csv, bool json) {
    const monitoring::FiltroEnvios fe = filtroEnvios(f);
    const auto chamadas = monitoring::EnviosMonitoramento(ctx.conn).ListaEmAndamento(fe);
    db::Dataset ds;
    std::vector<db::Column> colunas;
    // This order is also the order of the values in appendRow below; a column added here needs its
    // value at the same position there.
    for (const char* nome : {"CHAMADA", "DATA", "USUARIO", "API", "RECURSO", "REGISTRO", "EMPRESA", "ROMANEIO",
                             "PEDIDO", "ENVIO"})
        colunas.push_back(db::Column{QString::fromLatin1(nome), 0, db::ValueKind::Text});
    // An integer kind makes the printer right-align the call number. The other columns stay text,
    // so company, manifest and order numbers are left-aligned.
    colunas[0].kind = db::ValueKind::Integer;
    ds.defineColumns(colunas);
    // A call without a manifest or an order gets an empty cell, not a zero that could be read as a
    // number.
    for (const auto& c : chamadas)
        ds.appendRow({QVariant(c.id), c.dataEnvio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), c.usuarioEnvio,
                      QString::number(c.idApi), c.recurso, c.Descricao(), QString::number(c.empresa),
                      c.romaneio ? QString::number(*c.romaneio) : QString(),
                      c.pedido ? QString::number(*c.pedido) : QString(), c.envio});
    grid::GridDefinition d;
    d.addColumn(QStringLiteral("CHAMADA"), QStringLiteral("Chamada"));
    d.addColumn(QStringLiteral("DATA"), QStringLiteral("Enviada em"));
    d.addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"));
    d.addColumn(QStringLiteral("API"), QStringLiteral("API"));
    d.addColumn(QStringLiteral("RECURSO"), QStringLiteral("Recurso"));
    d.addColumn(QStringLiteral("REGISTRO"), QStringLiteral("Registro"));
    d.addColumn(QStringLiteral("EMPRESA"), QStringLiteral("Empresa"));
    d.addColumn(QStringLiteral("ROMANEIO"), QStringLiteral("Romaneio"));
    d.addColumn(QStringLiteral("PEDIDO"), QStringLiteral("Pedido"));
    // The sent content is in the dataset either way; adding the column to the grid is what makes
    // it appear, so without --json it is not printed.
    if (json) d.addColumn(QStringLiteral("ENVIO"), QStringLiteral("Enviado"));
    grid::Grid grade(ds, std::move(d));
    imprimeGrid(grade, std::cout, csv);
    std::cout.flush();
    return kSaidaSucesso;
}

} // namespace

// Collects the options into one filter, in which untouched fields mean no restriction, and then
// branches to one of two listings. No company is required: neither listing is limited to one by
// this code.
int logIntegracao(Context& ctx) {
    monitoring::FiltroLog f;
    if (const auto api = takeOption(ctx.args, "api")) f.idApi = static_cast<int>(numeroPositivo(*api, "api"));
    if (const auto r = takeOption(ctx.args, "recurso")) f.recurso = r->trimmed();
    // Lower-cased before the comparison, so "Concluida" is accepted too. Other words are refused
    // here instead of giving an empty list.
    if (const auto s = takeOption(ctx.args, "situacao")) {
        f.situacao = s->trimmed().toLower();
        if (f.situacao != QLatin1String("concluida") && f.situacao != QLatin1String("pendente"))
            throw UsageError("--situacao deve ser concluida ou pendente");
    }
    if (const auto c = takeOption(ctx.args, "chave")) f.chave = c->trimmed();
    if (const auto t = takeOption(ctx.args, "texto")) f.texto = t->trimmed();
    // Zero can't be typed, since numeroPositivo refuses it. A limit of 0 therefore means the
    // option was absent, which the check for --em-andamento depends on.
    if (const auto u = takeOption(ctx.args, "ultimos")) f.limite = numeroPositivo(*u, "ultimos");
    const bool csv = takeFlag(ctx.args, "csv");
    const bool json = takeFlag(ctx.args, "json");
    const bool emAndamento = takeFlag(ctx.args, "em-andamento");
    requireNoMoreArgs(ctx, "log-integracao");
    // The period is given in days but the log is filtered by date and time, so it is widened from
    // 00:00:00 of the first day to 23:59:59 of the last. Giving the same day twice covers that
    // day, where two midnights would cover a single instant.
    if (ctx.de) f.de = QDateTime(*ctx.de, QTime(0, 0));
    if (ctx.ate) f.ate = QDateTime(*ctx.ate, QTime(23, 59, 59));
    if (emAndamento) {
        // These three filters have no counterpart in the search for unanswered calls. Refusing
        // them keeps the user from taking an unfiltered list for a filtered one.
        if (!f.situacao.isEmpty() || !f.texto.isEmpty() || f.limite != 0)
            throw UsageError("--em-andamento não se combina com --situacao, --texto ou --ultimos");
        return chamadasEmAndamento(ctx, f, csv, json);
    }

    const auto linhas = monitoring::ConsultaLog(ctx.conn, f);

    // the rows as a grid, printed the way the other lists are
    db::Dataset ds;
    // The grid printer needs a dataset and a grid definition. Fields are declared first, rows are
    // appended in the same field order, and the definition then picks what is shown and under
    // which caption.
    std::vector<db::Column> colunas;
    auto coluna = [&colunas](const char* nome, db::ValueKind tipo = db::ValueKind::Text) {
        colunas.push_back(db::Column{QString::fromLatin1(nome), 0, tipo});
    };
    // The single numeric column, and so the one the table aligns to the right; the others use the
    // helper's default of text.
    coluna("ID", db::ValueKind::Integer);
    coluna("TIMESTAMP_LOG");
    coluna("API");
    coluna("RECURSO");
    coluna("IDENTIFICADOR");
    coluna("CHAVE");
    coluna("SITUACAO");
    coluna("JSON_ENVIO");
    coluna("JSON_RETORNO");
    ds.defineColumns(colunas);
    // The values follow the declaration order above. Both JSON texts are stored even when they
    // won't be shown.
    for (const auto& l : linhas)
        ds.appendRow({QVariant(l.id), l.timestamp, l.api, l.recurso, l.identificador, l.chave, l.situacao,
                      l.envio, l.retorno});
    grid::GridDefinition d;
    d.addColumn(QStringLiteral("ID"), QStringLiteral("Id"));
    d.addColumn(QStringLiteral("TIMESTAMP_LOG"), QStringLiteral("Data"));
    d.addColumn(QStringLiteral("API"), QStringLiteral("API"));
    d.addColumn(QStringLiteral("RECURSO"), QStringLiteral("Recurso"));
    d.addColumn(QStringLiteral("IDENTIFICADOR"), QStringLiteral("Identificador"));
    d.addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"));
    d.addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"));
    // Selects the two content columns for display; the query and the rows are the same with or
    // without --json.
    if (json) {
        d.addColumn(QStringLiteral("JSON_ENVIO"), QStringLiteral("Enviado"));
        d.addColumn(QStringLiteral("JSON_RETORNO"), QStringLiteral("Recebido"));
    }
    grid::Grid grade(ds, std::move(d));
    imprimeGrid(grade, std::cout, csv);
    std::cout.flush();
    // calls without an answer are not log rows: say they exist
    const monitoring::FiltroEnvios fe = filtroEnvios(f);
    const size_t pendentes = monitoring::EnviosMonitoramento(ctx.conn).ListaEmAndamento(fe).size();
    // Written to stderr, so redirected table or CSV output isn't mixed with it, and after the
    // flush, so it follows the list on a terminal. It doesn't change the exit code.
    if (pendentes > 0)
        std::cerr << "Aviso: " << pendentes
                  << (pendentes == 1 ? " chamada ficou sem resposta e aguarda verificação"
                                     : " chamadas ficaram sem resposta e aguardam verificação")
                  << " (log-integracao --em-andamento).\n";
    return kSaidaSucesso;
}

namespace {

/// monitoramento registra-id --chamada C [--id ID]
int registraId(Context& ctx) {
    // Closes an unanswered call by recording what the user found on the platform. Its options are
    // taken here, separately from those of the other operations, so --romaneio or --reenviar are
    // left over and refused by the check for remaining arguments.
    const auto chamadaTexto = takeOption(ctx.args, "chamada");
    const auto id = takeOption(ctx.args, "id");
    requireNoMoreArgs(ctx, "monitoramento");
    if (!chamadaTexto) throw UsageError("monitoramento registra-id precisa de --chamada C");
    const long long chamada = numeroPositivo(*chamadaTexto, "chamada");
    const int empresa = requireEmpresa(ctx);
    // the id the platform gives: the usage says which the call needs
    if (const auto e = monitoring::EnviosMonitoramento(ctx.conn).Le(chamada); e && e->empresa == empresa) {
        // Runs for a call that exists and belongs to this company. Whether an id is needed depends
        // on the kind of record, so it can't be checked before the call is read. An unknown call
        // or one of another company skips both checks and is left to RegistraIdChamada, whose
        // result sets the exit code.
        if (monitoring::RegistroTemId(e->registro) && !id)
            throw UsageError("registra-id da chamada " + std::to_string(chamada) + " precisa de --id ID (o id que o " +
                             monitoring::PlataformaRegistro(e->registro).toStdString() + " deu " +
                             (monitoring::RegistroFeminino(e->registro) ? "à " : "ao ") +
                             terminalText(e->Descricao()) + ")");
        if (!monitoring::RegistroTemId(e->registro) && id)
            throw UsageError("a confirmação de carregamento do Pathfind não tem id: registra-id --chamada " +
                             std::to_string(chamada) + " sem --id");
    }
    // An absent id is passed on as a null string. For a call that was found above, this happens
    // just with the record kinds that have no id.
    return monitoring::RegistraIdChamada({ctx.conn, empresa, &ctx.ui, nullptr}, chamada, id.value_or(QString()))
               ? kSaidaSucesso
               : kSaidaFalha;
}

} // namespace

// Dispatches the manifest and route operations. Option combinations are checked before the company
// is resolved and before any platform operation starts, so a wrong command line has no side
// effects.
int monitoramento(Context& ctx) {
    // The operation has to come first: "envia --romaneio 5" is accepted, "--romaneio 5 envia" is
    // not. Testing for an empty list first is what makes front and takeFirst valid.
    if (ctx.args.isEmpty() || ctx.args.front().startsWith(QLatin1String("--")))
        throw UsageError("monitoramento precisa da operação: envia, resolve, cancela, cancela-rota ou registra-id");
    const QString operacao = ctx.args.takeFirst().trimmed().toLower();
    // Handled before the option parsing below, because it takes a different set of options and
    // needs no manifest number.
    if (operacao == QLatin1String("registra-id")) return registraId(ctx);
    // Two flags are enough from here on: once unknown names are refused, neither flag set means
    // resolve or cancela, told apart further down.
    const bool rota = operacao == QLatin1String("cancela-rota");
    const bool envia = operacao == QLatin1String("envia");
    if (!rota && !envia && operacao != QLatin1String("resolve") && operacao != QLatin1String("cancela"))
        throw UsageError("operação de monitoramento desconhecida: " + terminalText(operacao) +
                         " (envia, resolve, cancela, cancela-rota ou registra-id)");
    // Options are taken even when they don't fit the operation, so that a misplaced one gets its
    // own message below instead of being reported as an unexpected argument.
    const auto romaneio = takeOption(ctx.args, "romaneio");
    const auto retorno = takeOption(ctx.args, "retorno");
    const std::set<long long> reenviar = chamadasAReenviar(ctx);
    requireNoMoreArgs(ctx, "monitoramento");
    // After these checks a route cancellation has a return number and no manifest, and the other
    // operations have the reverse. The dereferences of retorno and romaneio below rely on that.
    if (rota && !retorno) throw UsageError("monitoramento cancela-rota precisa de --retorno N");
    if (!rota && !romaneio) throw UsageError("monitoramento " + operacao.toStdString() + " precisa de --romaneio N");
    if (rota && romaneio) throw UsageError("--romaneio não se aplica a cancela-rota");
    if (!rota && retorno) throw UsageError("--retorno só se aplica a cancela-rota");
    // Resolve and cancela would otherwise accept call numbers that are checked against the
    // manifest just for envia.
    if (!envia && !reenviar.empty()) throw UsageError("--reenviar só se aplica a envia");

    const int empresa = requireEmpresa(ctx);
    const operacao::Contexto contexto{ctx.conn, empresa, &ctx.ui, nullptr};
    // Route cancellation ends here: it works on the return number, has no manifest to look up and
    // reports no stopped call.
    if (rota) {
        const auto r = monitoring::CancelaRotaRavex(contexto, numeroPositivo(*retorno, "retorno"));
        return r.houveErro ? kSaidaFalha : kSaidaSucesso;
    }
    const long long n = numeroPositivo(*romaneio, "romaneio");
    // Compares the manifest, since no order is passed, and throws before OperaRomaneio is reached,
    // so one wrong call number means nothing is sent.
    if (envia) confereReenvios(ctx, reenviar, empresa, n, std::nullopt);
    using monitoring::OperacaoRomaneio;
    // Cancela can be the fall-through because unknown names were refused above; a new operation
    // name needs its own branch here, or it would run as a cancellation.
    const OperacaoRomaneio qual = envia                                   ? OperacaoRomaneio::Envia
                                  : operacao == QLatin1String("resolve") ? OperacaoRomaneio::Resolve
                                                                          : OperacaoRomaneio::Cancela;
    // For resolve and cancela the resend set is known to be empty at this point.
    const auto r = monitoring::OperaRomaneio(contexto, qual, n, reenviar);
    // Limited to envia because the advice is to repeat the command with --reenviar, which the
    // other operations refuse.
    if (envia)
        explicaChamadaParada(ctx, r.chamadaParada, empresa, "monitoramento envia --romaneio " + std::to_string(n));
    // A cancellation that produced no operation lines did nothing, as when the question was
    // answered No. That isn't flagged as an error, so without this test the command would report
    // success.
    if (qual == OperacaoRomaneio::Cancela && r.linhasDaOperacao == 0) {
        std::cerr << "Cancelamento não confirmado: nada foi feito\n";
        return kSaidaFalha;
    }
    return r.houveErro ? kSaidaFalha : kSaidaSucesso;
}

// One description covers five operations, since the handler picks the operation from the first
// argument. The options are listed together with the operation they belong to, mirroring the
// combinations the handler accepts.
Command comandoMonitoramento() {
    return {"monitoramento",
            "move um romaneio pela plataforma de monitoramento (Envia, Resolve, Cancela) ou cancela uma rota do Ravex",
            "envia --romaneio N [--reenviar C] | resolve|cancela --romaneio N | cancela-rota --retorno N | "
            "registra-id --chamada C [--id ID]",
            {{"envia --romaneio N", "o \"Envia\" da janela de monitoramento para o romaneio N da empresa"},
             {"--reenviar C[,C…]", "com envia: reenvia o registro da chamada C que ficou sem resposta (só depois "
                                   "de verificar que a plataforma não o tem)"},
             {"resolve --romaneio N", "o \"Resolve\": retoma o passo seguinte ao último que deu certo"},
             {"cancela --romaneio N", "o \"Cancela\", depois da pergunta de confirmação (--sim responde Sim)"},
             {"cancela-rota --retorno N", "cancela no Ravex a rota N e seus pedidos"},
             {"registra-id --chamada C --id ID", "a chamada C ficou sem resposta e a plataforma tem o registro: grava "
                                                 "o id que ela deu (na confirmação de carregamento do Pathfind, sem "
                                                 "--id: o romaneio passa ao status 1) e encerra a chamada"}},
            "A plataforma é a do layout de integração da empresa 1 (LAYOUT_INTEGRACAO: P Pathfind,\n"
            "T Trafegus, X Ravex), como na janela. As linhas de progresso vão para stderr; cada\n"
            "chamada fica no log de integração (log-integracao). No Ravex, envia manda a viagem\n"
            "faturada, as entregas, as notas fiscais e seus itens, retomando do ponto em que parou;\n"
            "cancela cancela a viagem e limpa os ids, para o próximo envia começar do zero. No\n"
            "Trafegus, o código da aplicação (cabeçalho X-App-Trafegus) vem da seção [Trafegus],\n"
            "chave aplicacao, do zepra.ini (ZEPRA_INI); sem ele nada é enviado.\n"
            "Uma operação por romaneio por vez: outra sessão (janela ou linha de comando) espera até\n"
            "10 s e então é recusada com o nome de quem a executa; depois de esperar, relê o romaneio.\n"
            "Sem reenvio às cegas: o pedido, o item, a nota fiscal e o item da nota no Ravex, a viagem\n"
            "no Trafegus e a confirmação de carregamento no Pathfind não têm consulta; a chamada fica\n"
            "registrada antes do envio e, se a resposta se perde, o próximo envia para nela (chamadas\n"
            "sem resposta: log-integracao --em-andamento). Verifique na plataforma e use --reenviar C\n"
            "ou registra-id --chamada C --id ID.",
            exitCodes("a operação terminou sem linha vermelha",
                      "uma verificação ou chamada falhou (linha vermelha, o motivo nela e no log de "
                      "integração; no Trafegus também a inclusão recusada do ajudante, embora a viagem "
                      "siga), outra sessão opera o romaneio, uma chamada ficou ou está sem resposta, falta o "
                      "código da aplicação Trafegus, o cancelamento não foi confirmado, ou registra-id foi "
                      "recusado"),
            monitoramento};
}

// The two usage forms follow the branch in logIntegracao: the second leaves out --situacao,
// --texto and --ultimos, which are refused together with --em-andamento.
Command comandoLogIntegracao() {
    return {"log-integracao",
            "mostra o log de integração das plataformas (uma linha por chamada)",
            "[--api N] [--recurso R] [--situacao concluida|pendente] [--chave K] [--texto T] "
            "[--ultimos N] [--csv] [--json] | --em-andamento [--api N] [--recurso R] [--chave K] [--csv] [--json]",
            {{"--api N", "só a API N do Console de Integração (1 Pathfind, 2 Trafegus, 3 Ravex no demo)"},
             {"--recurso R", "só o recurso R (enviarPedido, obterRotas…; maiúsculas não importam)"},
             {"--situacao S", "concluida (status 200 a 299) ou pendente (as que pedem atenção)"},
             {"--chave K", "só a chave K (pedido, romaneio, id da plataforma…)"},
             {"--texto T", "só as linhas cujo identificador contém T"},
             {"--ultimos N", "só as N linhas mais recentes"},
             {"--csv", "separado por ';' em vez da tabela alinhada"},
             {"--json", "acrescenta o que foi enviado e o que foi recebido em cada chamada"},
             {"--em-andamento", "lista, em vez do log, as chamadas que ficaram sem resposta (pedido, item, nota "
                                "fiscal, item de nota e viagem enviados sem que a resposta chegasse)"}},
            "Mais antigas primeiro. --de/--ate filtram pela data e hora de cada linha (sem elas,\n"
            "todas). Senhas e tokens aparecem como \"***\".\n"
            "Chamada sem resposta: um envio ao Ravex (pedido, item, nota fiscal, item da nota), ao\n"
            "Trafegus (viagem) ou ao Pathfind (confirmação de carregamento), que a plataforma não deixa\n"
            "consultar, cuja resposta não chegou; a plataforma pode ter o registro. A operação para\n"
            "nela até que você verifique na plataforma e reenvie (--reenviar C) ou registre o id que\n"
            "a plataforma deu (monitoramento registra-id --chamada C --id ID). Quando há alguma, o\n"
            "log avisa em stderr.",
            exitCodes("a consulta foi feita (mesmo sem linhas)", "a consulta falhou"),
            logIntegracao};
}

} // namespace zepra::cli
