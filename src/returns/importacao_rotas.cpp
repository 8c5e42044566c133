/*
 * Turns a return file on disk into an import run and tells the user how it ended. Each window's
 * entry point clears the previous outcome, reads the whole file into memory, parses it into a plan
 * and passes the plan with a profile to the importer core. Problems found before the core runs end
 * in Recusa or Falha; everything the core reports goes through Conclui, which fills the
 * inconsistency list and shows one message. Both paths leave the outcome in resultado_ and return
 * the number the dispatcher acts on, -1 for a refusal or failure.
 */
#include "importacao_rotas.h"

#include "leitura_texto.h"
#include "leitor_roadnet.h"
#include "planos.h"

#include "common/arquivo_saida.h"
#include "common/grid/excel_export.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra::retornos {
namespace {

// Longest message text kept in the list; Conclui cuts with left(), which leaves shorter texts as
// they are.
constexpr int kTamanhoMensagem = 250;

// The column names are those the constructor gives to qryInconsistencias. Hidden columns stay in
// the definition, so the grid still knows the fields the user does not see.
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

// ELOOP gets a fixed Portuguese text; other codes use strerror, whose bytes are in the locale's
// encoding and are converted from it.
QString TextoErroSistema(int erro) {
    if (erro == ELOOP) return QStringLiteral("laço de links simbólicos");
    return QString::fromLocal8Bit(std::strerror(erro));
}

// Returns the exception instead of throwing it, so the throw stays visible at the call. Both
// values go into one arg() call, which substitutes in a single pass: a "%2" inside a file name is
// not taken for a placeholder. The text is stored as UTF-8, which is how the callers' catch blocks
// read it back.
std::runtime_error Erro(const QString& caminho, const QString& motivo) {
    return std::runtime_error(
        QStringLiteral("o arquivo \"%1\" %2").arg(ValorCitado(caminho), motivo).toStdString());
}

} // namespace

QByteArray LeArquivoRetorno(const QString& caminho) {
    if (caminho.isEmpty()) throw Erro(caminho, QStringLiteral("não existe."));
    const QByteArray nome = QFile::encodeName(caminho);
    // what the path is, before anything is opened: opening a FIFO would wait for a writer, and
    // opening some devices has effects of its own
    struct stat st {};
    if (::stat(nome.constData(), &st) != 0) {
        // errno is copied at once, because building the message makes calls that may change it.
        const int erro = errno;
        if (erro == ENOENT || erro == ENOTDIR) throw Erro(caminho, QStringLiteral("não existe."));
        throw Erro(caminho, QStringLiteral("não pode ser aberto (%1).").arg(TextoErroSistema(erro)));
    }
    if (S_ISDIR(st.st_mode)) throw Erro(caminho, QStringLiteral("é uma pasta, não um arquivo."));
    auto naoComum = [&](unsigned modo) {
        return Erro(caminho, QStringLiteral("é %1, não um arquivo comum.")
                                 .arg(TipoArquivoEspecial(modo)));
    };
    if (!S_ISREG(st.st_mode)) throw naoComum(st.st_mode);

    // never blocks, and what was opened is checked again (the path may have changed meanwhile)
    int fd;
    do {
        fd = ::open(nome.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int erro = errno;
        if (erro == ENOENT) throw Erro(caminho, QStringLiteral("não existe."));
        throw Erro(caminho, QStringLiteral("não pode ser aberto (%1).").arg(TextoErroSistema(erro)));
    }
    // Closes the descriptor on every way out from here on, including the throws below. It is
    // declared only after open succeeded, so it never holds a negative descriptor.
    struct Fecha {
        int fd;
        ~Fecha() { ::close(fd); }
    } fecha{fd};
    if (::fstat(fd, &st) != 0)
        throw Erro(caminho, QStringLiteral("não pode ser aberto (%1).").arg(TextoErroSistema(errno)));
    if (!S_ISREG(st.st_mode)) throw naoComum(st.st_mode);
    const auto grande = [&] {
        return Erro(caminho, QStringLiteral("tem mais de %1 MB; não é um arquivo de retorno.")
                                 .arg(kTamanhoMaximoRetorno / (1024 * 1024)));
    };
    if (st.st_size > kTamanhoMaximoRetorno) throw grande();

    // one byte more than fstat gave tells a file that grew since
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype lidos = 0;
    for (;;) {
        // A full buffer means the file may hold more. With 1000 bytes reported by fstat the buffer
        // has 1001: reading 1000 leaves one free, and the next read returns 0 and ends the loop.
        // Had the file grown to 1001, the buffer would be full and double to 2002. Growth stops at
        // the limit plus one byte, and filling that buffer proves the file too large.
        if (lidos == bytes.size()) {
            if (bytes.size() > kTamanhoMaximoRetorno) throw grande();
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kTamanhoMaximoRetorno + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + lidos, static_cast<size_t>(bytes.size() - lidos));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Erro(caminho, QStringLiteral("não pôde ser lido até o fim (%1).").arg(TextoErroSistema(errno)));
        }
        if (n == 0) break;
        lidos += n;
    }
    if (lidos > kTamanhoMaximoRetorno) throw grande();
    bytes.truncate(lidos);
    return bytes;
}

// Accepts both separators, whatever the platform. In C:\dados\rota.txt the last one is at index 8,
// so the name starts at 9: rota.txt. Without a separator both searches give -1 and mid(0) returns
// the whole text.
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
    // The order of these columns is the order in which Conclui passes the values to appendRow;
    // change both together.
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
    // Calling an empty std::function would throw, hence the test.
    if (MostraJanelaPadrao) MostraJanelaPadrao(*this);
}

void TImportacaoRotas::Inicia() {
    // The same object can run several imports, and Conclui only appends rows; without this the
    // previous file's inconsistencies would stay in the list.
    qryInconsistencias.clearRows();
    resultado_ = ResultadoImportacao{};
}

// Returns the -1 it records, so a caller can refuse and leave in one statement. Refusals made here
// are shown as Information by default, those of the core as Warning in Conclui.
double TImportacaoRotas::Recusa(const QString& mensagem, MessageKind tipo) {
    resultado_.situacao = Situacao::Recusado;
    resultado_.resultado = -1;
    resultado_.mensagem = mensagem;
    ui_.message(tipo, mensagem);
    return -1;
}

// The stored message is the bare reason; the introductory sentence is added only to what is shown,
// as Conclui does for a failure of the core.
double TImportacaoRotas::Falha(const QString& texto) {
    resultado_.situacao = Situacao::Falha;
    resultado_.resultado = -1;
    resultado_.mensagem = texto;
    ui_.message(MessageKind::Error, MsgFalhaImportacao + texto);
    return -1;
}

double TImportacaoRotas::Importa(int empresa, PerfilImportacao perfil, PlanoImportacao plano) {
    ResultadoImportacao resultado;
    {
        // The inner block ends the importer's life, and with it that of the profile it took over,
        // before Conclui builds the rows.
        ImportadorRetorno importador(conn_, empresa, std::move(perfil));
        OpcoesImportacao opcoes;
        opcoes.somenteVerificar = SomenteVerificar;
        opcoes.detalhaRomaneios = DetalhaRomaneios;
        opcoes.interacao = &ui_;
        resultado = importador.Importa(plano, opcoes);
    }
    // the plan (and the file's bytes in the profile) are not needed for what is shown
    plano = PlanoImportacao{};
    return Conclui(std::move(resultado), empresa);
}

double TImportacaoRotas::Conclui(ResultadoImportacao resultado, int empresa) {
    resultado_ = std::move(resultado);
    // r is a reference to resultado_, so emptying the list below empties r.inconsistencias too;
    // the switch must therefore go by situacao and not by that list.
    const ResultadoImportacao& r = resultado_;
    for (const Inconsistencia& i : r.inconsistencias)
        qryInconsistencias.appendRow({QVariant(i.id), QVariant(i.romaneio), QVariant(i.pedido),
                                      QVariant(i.descricao.left(kTamanhoMensagem)), QVariant(empresa),
                                      QVariant(i.dataImportacao), QVariant(i.placa),
                                      i.linha > 0 ? QVariant(i.linha) : QVariant()});
    // the list is qryInconsistencias from here on: a file of a million failed lines is not
    // held twice
    resultado_.inconsistencias = {};
    if (qryInconsistencias.rowCount() > 0) qryInconsistencias.first();

    switch (r.situacao) {
    case Situacao::Importado:
        ui_.message(MessageKind::Information, MsgImportadoSucesso);
        break;
    case Situacao::Verificado: {
        // Manifests are present only when they were read back. Two of them with 3 and 4 orders
        // give "2 romaneio(s), 7 pedido(s)"; without them the numbers drawn and the accepted
        // orders are counted instead.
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
        // Tested before the full parse, so a file whose first line is refused gets that specific
        // reason and not a parser error.
        if (const auto recusa = RecusaPrimeiraLinhaPathfind(PrimeiraLinha(bytes))) return Recusa(*recusa);
        plano = PlanoPathfind(bytes, layout);
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    // std::exchange leaves the local array empty, so it does not keep a second reference to the
    // shared bytes while the import runs.
    PerfilImportacao perfil = PerfilPathfind(NomeSemPasta(caminho), std::exchange(bytes, {}), idTipoDespesaPedagio,
                                             layout == LayoutPathfind::Monitoramento);
    return Importa(empresa, std::move(perfil), std::move(plano));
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
        plano = PlanoRoadnet(bytes);
        // Roadnet has no first-line test; a file that parses but yields no order is refused here,
        // before the core opens a transaction.
        if (plano.pedidos.empty()) return Recusa(MsgArquivoSemPedidos);
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    return Importa(codigo_empresa, PerfilRoadnet(NomeSemPasta(caminho), std::exchange(bytes, {})), std::move(plano));
}

} // namespace zepra::retornos
