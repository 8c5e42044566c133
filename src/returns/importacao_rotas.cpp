#include "importacao_rotas.h"

#include "leitura_texto.h"
#include "leitor_roadnet.h"
#include "planos.h"

#include "common/grid/excel_export.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace zepra::retornos {
namespace {

constexpr int kTamanhoMensagem = 250;

grid::GridDefinition DefinicaoInconsistencias() {
    grid::GridDefinition d;
    d.addColumn(QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido"), 90);
    d.addColumn(QStringLiteral("PLACA"), QStringLiteral("Placa"), 90);
    d.addColumn(QStringLiteral("DESCRICAO_INCONSISTENCIA"), QStringLiteral("Mensagem"), 520);
    for (const char* oculta : {"ID_INCONSISTENCIA", "SEQUENCIAL_ROMANEIO", "CODIGO_EMPRESA",
                               "DATA_IMPORTACAO", "LINHA"})
        d.addHiddenColumn(QString::fromLatin1(oculta));
    return d;
}

std::runtime_error Erro(const QString& caminho, const QString& motivo) {
    return std::runtime_error(
        QStringLiteral("o arquivo \"%1\" %2").arg(ValorCitado(caminho), motivo).toStdString());
}

} // namespace

QByteArray LeArquivoRetorno(const QString& caminho) {
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.exists()) throw Erro(caminho, QStringLiteral("não existe."));
    if (info.isDir()) throw Erro(caminho, QStringLiteral("é uma pasta, não um arquivo."));
    if (info.size() > kTamanhoMaximoRetorno)
        throw Erro(caminho, QStringLiteral("tem mais de %1 MB; não é um arquivo de retorno.")
                                .arg(kTamanhoMaximoRetorno / (1024 * 1024)));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Erro(caminho, QStringLiteral("não pode ser aberto (%1).").arg(f.errorString()));
    QByteArray bytes = f.read(kTamanhoMaximoRetorno + 1);
    if (f.error() != QFileDevice::NoError)
        throw Erro(caminho, QStringLiteral("não pôde ser lido até o fim (%1).").arg(f.errorString()));
    if (bytes.size() > kTamanhoMaximoRetorno)
        throw Erro(caminho, QStringLiteral("tem mais de %1 MB; não é um arquivo de retorno.")
                                .arg(kTamanhoMaximoRetorno / (1024 * 1024)));
    return bytes;
}

QString NomeSemPasta(const QString& caminho) {
    const qsizetype barra = std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\'));
    return caminho.mid(barra + 1);
}

// ---- shared window ------------------------------------------------------------------------

TImportacaoRotas::TImportacaoRotas(const db::Connection& conn, UserInteraction& ui, QString caption)
    : Caption(std::move(caption)),
      cxGridInconsistenciasDBTV(qryInconsistencias, DefinicaoInconsistencias()),
      conn_(conn),
      ui_(ui) {
    qryInconsistencias.defineColumns({
        {QStringLiteral("ID_INCONSISTENCIA"), 0, db::ValueKind::Integer},
        {QStringLiteral("SEQUENCIAL_ROMANEIO"), 0, db::ValueKind::Integer},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), 0, db::ValueKind::Number},
        {QStringLiteral("DESCRICAO_INCONSISTENCIA"), 0, db::ValueKind::Text},
        {QStringLiteral("CODIGO_EMPRESA"), 0, db::ValueKind::Integer},
        {QStringLiteral("DATA_IMPORTACAO"), 0, db::ValueKind::DateTime},
        {QStringLiteral("PLACA"), 0, db::ValueKind::Text},
        {QStringLiteral("LINHA"), 0, db::ValueKind::Integer},
    });
}

void TImportacaoRotas::btnExportarExcelClick() { ExportaGridExcel(cxGridInconsistenciasDBTV, ui_); }

void TImportacaoRotas::MostraModal() {
    if (MostraJanelaPadrao) MostraJanelaPadrao(*this);
}

void TImportacaoRotas::Inicia() {
    qryInconsistencias.clearRows();
    resultado_ = ResultadoImportacao{};
}

double TImportacaoRotas::Recusa(const QString& mensagem, MessageKind tipo) {
    resultado_.situacao = Situacao::Recusado;
    resultado_.resultado = -1;
    resultado_.mensagem = mensagem;
    ui_.message(tipo, mensagem);
    return -1;
}

double TImportacaoRotas::Falha(const QString& texto) {
    resultado_.situacao = Situacao::Falha;
    resultado_.resultado = -1;
    resultado_.mensagem = texto;
    ui_.message(MessageKind::Error, MsgFalhaImportacao + texto);
    return -1;
}

double TImportacaoRotas::Importa(int empresa, const PerfilImportacao& perfil, const PlanoImportacao& plano) {
    ImportadorRetorno importador(conn_, empresa, perfil);
    OpcoesImportacao opcoes;
    opcoes.somenteVerificar = SomenteVerificar;
    opcoes.detalhaRomaneios = DetalhaRomaneios;
    opcoes.interacao = &ui_;
    return Conclui(importador.Importa(plano, opcoes), empresa);
}

double TImportacaoRotas::Conclui(ResultadoImportacao resultado, int empresa) {
    resultado_ = std::move(resultado);
    const ResultadoImportacao& r = resultado_;
    for (const Inconsistencia& i : r.inconsistencias)
        qryInconsistencias.appendRow({QVariant(i.id), QVariant(i.romaneio), QVariant(i.pedido),
                                      QVariant(i.descricao.left(kTamanhoMensagem)), QVariant(empresa),
                                      QVariant(i.dataImportacao), QVariant(i.placa),
                                      i.linha > 0 ? QVariant(i.linha) : QVariant()});
    if (qryInconsistencias.rowCount() > 0) qryInconsistencias.first();

    switch (r.situacao) {
    case Situacao::Importado:
        ui_.message(MessageKind::Information, MsgImportadoSucesso);
        break;
    case Situacao::Verificado: {
        long long pedidos = 0;
        for (const auto& m : r.romaneios) pedidos += static_cast<long long>(m.pedidos.size());
        ui_.message(MessageKind::Information,
                    MsgVerificacaoConcluida.arg(r.romaneios.empty() ? r.numerosRomaneios.size()
                                                                    : r.romaneios.size())
                        .arg(r.romaneios.empty() ? r.pedidosAceitos : pedidos));
        break;
    }
    case Situacao::Inconsistente:
        ui_.message(MessageKind::Error, r.rotaMonitoramentoDiferente ? MsgMesmoIdRoute : MsgPedidosInconsistentes);
        break;
    case Situacao::Recusado:
        ui_.message(MessageKind::Warning, r.mensagem);
        break;
    case Situacao::Falha:
        ui_.message(MessageKind::Error, MsgFalhaImportacao + r.mensagem);
        break;
    }
    return r.resultado;
}

// ---- Pathfind ------------------------------------------------------------------------------

TF_ImportacaoPathFindRotas::TF_ImportacaoPathFindRotas(const db::Connection& conn, UserInteraction& ui)
    : TImportacaoRotas(conn, ui, QStringLiteral("Importação Pathfind Inconsistências")) {}

double TF_ImportacaoPathFindRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    return Processa(caminho, codigo_empresa, LayoutPathfind::Padrao);
}

double TF_ImportacaoPathFindRotas::processaRetorno14_6(const QString& caminho, int codigo_empresa) {
    return Processa(caminho, codigo_empresa, LayoutPathfind::Monitoramento);
}

double TF_ImportacaoPathFindRotas::Processa(const QString& caminho, int empresa, LayoutPathfind layout) {
    Inicia();
    QByteArray bytes;
    PlanoImportacao plano;
    try {
        bytes = LeArquivoRetorno(caminho);
        if (bytes.isEmpty()) return Recusa(MsgArquivoVazio);
        const std::vector<QString> linhas = LinhasWindows1252(bytes);
        if (const auto recusa = RecusaPrimeiraLinhaPathfind(linhas.front())) return Recusa(*recusa);
        plano = PlanoPathfind(LeArquivoPathfind(linhas, layout));
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    return Importa(empresa,
                   PerfilPathfind(NomeSemPasta(caminho), bytes, idTipoDespesaPedagio,
                                  layout == LayoutPathfind::Monitoramento),
                   plano);
}

// ---- Roadnet -------------------------------------------------------------------------------

TF_ImportacaoRoadnetRotas::TF_ImportacaoRoadnetRotas(const db::Connection& conn, UserInteraction& ui)
    : TImportacaoRotas(conn, ui, QStringLiteral("Importação Roadnet Inconsistências")) {}

double TF_ImportacaoRoadnetRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    Inicia();
    QByteArray bytes;
    PlanoImportacao plano;
    try {
        bytes = LeArquivoRetorno(caminho);
        if (bytes.isEmpty()) return Recusa(MsgArquivoVazio);
        plano = PlanoRoadnet(LeArquivoRoadnet(LinhasWindows1252(bytes)));
        if (plano.pedidos.empty()) return Recusa(MsgArquivoSemPedidos);
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    return Importa(codigo_empresa, PerfilRoadnet(NomeSemPasta(caminho), bytes), plano);
}

} // namespace zepra::retornos
