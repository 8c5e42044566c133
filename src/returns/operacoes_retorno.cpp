/*
 * Runs the import of a route return file and the undoing of a return, and reduces each to an
 * operacao::Desfecho that a window or a command line can report. Company parameters come through a
 * column-reading function, so an open row and a fresh query share the same null rules. An import
 * picks one of two importers, sets its options, runs it and hands it back alive with the outcome
 * derived from its result. Undoing is judged by querying the return afterwards, not by how the
 * server routine ended.
 */
#include "operacoes_retorno.h"

#include "consultas_retorno.h"

#include "common/db/transaction.h"

namespace zepra::retornos {

ParametrosRetorno ParametrosRetornoDe(const std::function<QVariant(const QString&)>& coluna) {
    ParametrosRetorno p;
    const QVariant layout = coluna(QStringLiteral("LAYOUT_EXPORTACAO_DADOS"));
    p.layout = layout.isNull() ? 0 : layout.toInt();
    const QVariant tipo = coluna(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO"));
    p.idTipoDespesaPedagio = tipo.isNull() ? QVariant(0) : tipo;
    // A null flag converts to 0 and a null layout to an empty text, so a missing column on either
    // side turns monitoring off.
    p.monitoramento = coluna(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1 &&
                      coluna(QStringLiteral("LAYOUT_INTEGRACAO")).toString() == QLatin1String("P");
    p.usuarioVisilog = coluna(QStringLiteral("USUARIO_WS_VISILOG")).toString();
    p.senhaVisilog = coluna(QStringLiteral("SENHA_WS_VISILOG")).toString();
    return p;
}

ParametrosRetorno LeParametrosRetorno(const db::Connection& conn, int empresa) {
    const auto r = conn.query(sql::ParametrosEmpresa, {{"CODIGO_EMPRESA", empresa}});
    return ParametrosRetornoDe([&r](const QString& nome) -> QVariant {
        const int i = r.columnIndex(nome);
        // A company without a row and a column the result lacks both read as null, which
        // ParametrosRetornoDe turns into defaults. The empty test comes first, so front() is never
        // called on an empty result.
        return r.rows.empty() || i < 0 ? QVariant() : r.rows.front()[static_cast<size_t>(i)];
    });
}

operacao::Desfecho DesfechoDaImportacao(const ResultadoImportacao& r) {
    operacao::Desfecho d;
    d.feitos = r.pedidosAceitos;
    d.recusados = r.contador;
    switch (r.situacao) {
    case Situacao::Importado:
    case Situacao::Verificado: d.classe = operacao::Classe::Concluido; break;
    case Situacao::Inconsistente:
        d.classe = operacao::Classe::Recusado;
        // Inconsistencies get a fixed text, while a refusal or a failure carries the message the
        // importer recorded.
        d.mensagem = MsgPedidosInconsistentes;
        break;
    case Situacao::Recusado:
        d.classe = operacao::Classe::Recusado;
        d.mensagem = r.mensagem;
        break;
    case Situacao::Falha:
        d.classe = operacao::Classe::Falhou;
        d.mensagem = r.mensagem;
        break;
    }
    return d;
}

ImportacaoArquivo ImportaArquivoRetorno(const operacao::Contexto& ctx, const QString& caminho,
                                        const OpcoesArquivoRetorno& opcoes) {
    ImportacaoArquivo out;
    UserInteraction& ui = ctx.Interacao();
    // Both importers take the same three options, and they are set before processaRetorno starts
    // the import.
    auto prepara = [&opcoes](TImportacaoRotas& i) {
        i.idTipoDespesaPedagio = opcoes.idTipoDespesaPedagio;
        i.SomenteVerificar = opcoes.somenteVerificar;
        i.DetalhaRomaneios = opcoes.detalhaRomaneios;
    };
    if (opcoes.roadnet) {
        auto roadnet = std::make_unique<TF_ImportacaoRoadnetRotas>(ctx.conn, ui);
        prepara(*roadnet);
        out.resultado = roadnet->processaRetorno(caminho, ctx.empresa);
        out.importacao = std::move(roadnet);
    } else {
        auto pathfind = std::make_unique<TF_ImportacaoPathFindRotas>(ctx.conn, ui);
        prepara(*pathfind);
        out.resultado = opcoes.monitoramento ? pathfind->processaRetorno14_6(caminho, ctx.empresa)
                                             : pathfind->processaRetorno(caminho, ctx.empresa);
        out.importacao = std::move(pathfind);
    }
    out.desfecho = DesfechoDaImportacao(out.importacao->Resultado());
    return out;
}

operacao::Desfecho DesfazRetorno(const operacao::Contexto& ctx, const QVariant& retorno, bool ravex) {
    if (ravex) return operacao::Desfecho::Recusa(MsgDesfazerRavex);
    try {
        const db::Params p{{"P_ID_RETORNO_ROTEIRIZADOR", retorno}};
        // PostgreSQL refuses further statements in a transaction after an error, so inside a
        // caller's transaction the routine runs under a savepoint. That keeps the query below
        // usable when the routine fails; release() is reached only when it succeeds.
        if (ctx.conn.inTransaction()) {
            db::Savepoint sp(ctx.conn, "desfazer_roteirizados");
            ctx.conn.execute(sql::DesfazerRoteirizador, p);
            sp.release();
        } else {
            ctx.conn.execute(sql::DesfazerRoteirizador, p);
        }
    } catch (const std::exception&) {
        // the server's own errors are not reported: whether the return stays tells the outcome
    }
    const auto r = ctx.conn.query(sql::InconsistenciasRetorno, {{"ID", retorno}});
    if (r.rows.empty()) return {operacao::Classe::Concluido, MsgDesfazerConcluido, {}};
    operacao::Desfecho d = operacao::Desfecho::Recusa(MsgRotaNaoDesfeita);
    d.detalhes = r.rows[0][0].toString();
    return d;
}

} // namespace zepra::retornos
