/*
 * Runs the accounting road of an error: record the inconsistencies, show them if there are any,
 * and clear them again. RamoContabil() drives the sequence, using the window made by the caller's
 * factory and the query and grid held by the window's core object. An error is held back until the
 * clean-up has been tried.
 */
#include "inconsistencia_contabil.h"

#include "common/db/transaction.h"
#include "common/u_zepra.h"
#include "configuracao_modulo.h"

namespace zepra::forms {

ProcessarContabilizacaoInconsistencia::ProcessarContabilizacaoInconsistencia(
    const db::Connection& conexao)
    : conexao_(conexao) {}

grid::GridDefinition ProcessarContabilizacaoInconsistencia::DefinicaoGrade() {
    grid::GridDefinition d;
    // The field names must match columns of SqlInconsistencia. DESCRICAO is its alias for the
    // first 250 characters of descricao_erro, not the full text.
    const struct {
        const char* campo;
        const char* legenda;
        int largura;
    } colunas[] = {{"CODIGO_EMPRESA", "Empresa", 70}, {"DATA", "Data", 80},
                   {"CHAVE", "Chave", 120},          {"ESPECIE", "Espécie", 90},
                   {"DOCUMENTO", "Documento", 100},  {"DESCRICAO", "Descrição", 380}};
    for (const auto& c : colunas)
        d.addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.legenda), c.largura)
            .headerAlignment = grid::Alignment::Center;
    d.addSummary({QStringLiteral("CODIGO_EMPRESA"), grid::SummaryKind::Count, QStringLiteral("Total:,0")});
    return d;
}

void ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil = NomeEmpresa(conexao_, EmpresaAtual(conexao_));
    QString inicio = DateToStr(DataHoraServidor(conexao_).date());
    QString fim = DateToStr(DataHoraServidor(conexao_).date());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

bool ProcessarContabilizacaoInconsistencia::AbreInconsistencias() {
    // Closing first forces the query to run again, so rows recorded since an earlier opening are
    // seen.
    Q_Inconsistencia.close();
    Q_Inconsistencia.open(conexao_);
    return !Q_Inconsistencia.isEmpty();
}

void ProcessarContabilizacaoInconsistencia::GravaInconsistencia(const db::Connection& conexao) {
    conexao.execute(SqlGravaInconsistencia);
}

void ProcessarContabilizacaoInconsistencia::ZeraInconsistencia(const db::Connection& conexao) {
    db::Transaction t(conexao);
    conexao.execute(SqlZeraInconsistencia);
    conexao.execute(SqlApagaInconsistencias);
    // Reached only when both statements succeeded; an exception in either one skips the commit.
    t.commit();
}

bool RamoContabil(const db::Connection& conexao, const CriaJanelaInconsistencias& criaJanela) {
    std::exception_ptr erro;
    bool mostrou = false;
    std::unique_ptr<JanelaInconsistencias> janela;
    try {
        // Recording is inside the try block, so the clean-up below also runs when this call or the
        // factory fails.
        ProcessarContabilizacaoInconsistencia::GravaInconsistencia(conexao);
        janela = criaJanela();
        if (janela->Nucleo().AbreInconsistencias()) {
            mostrou = true;
            janela->MostraModal();
        }
    } catch (...) {
        erro = std::current_exception();
    }
    // The window owns the open dataset through its core object, so it is destroyed before the
    // table is emptied.
    janela.reset();
    try {
        ProcessarContabilizacaoInconsistencia::ZeraInconsistencia(conexao);
    } catch (...) {
        // An earlier error wins: if showing the window failed and the clean-up fails too, the
        // caller gets the window's error.
        if (!erro) erro = std::current_exception();
    }
    if (erro) std::rethrow_exception(erro);
    return mostrou;
}

} // namespace zepra::forms
