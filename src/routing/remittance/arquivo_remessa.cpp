/*
 * Writes order and client lists as text lines or as one-sheet workbooks in the configured export
 * folder. Each public overload picks a prefix and a record layout, then passes the list to the
 * text or the workbook template. Both templates first go through the shared preparation, which
 * checks the folder, starts the progress display and stamps the name. The data goes to a temporary
 * name first and is then published at once or added to the caller's set. Text errors reach the
 * caller as exceptions, while a failed workbook save is shown to the user and reported in the
 * result.
 */
#include "arquivo_remessa.h"

#include "common/excel/biff8_workbook.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <functional>
#include <string_view>
#include <vector>

namespace zepra::remessa {

const QString MsgCaminhoExportacaoVazio = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos "
    "Parâmetros Venda aba \"Roteirização\". Por favor verifique.");

namespace {

const QString kPerguntaSobrescrever = QStringLiteral(
    "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

// Excel's own code for day/month/year (a Portuguese Excel shows it as "dd/mm/aaaa").
constexpr std::string_view kFormatoData = "dd/mm/yyyy";

// Where one output goes: pasta is the trimmed folder, nome the stamped name with its extension,
// and caminho the two joined by a slash.
struct Destino {
    QString pasta;
    QString nome;
    QString caminho;
};

// Steps shared by all kinds up to the stamped name.
Destino Prepara(const db::Connection& conn, UserInteraction& ui, const QString& pastaLida,
                size_t registros, const QString& prefixo, const QString& extensao,
                const grid::FormatSettings& formato) {
    Destino d;
    d.pasta = pastaLida.trimmed();
    // The folder is trimmed first, so one made only of blanks counts as not configured. Abort
    // throws, so no caller goes on with an empty Destino.
    if (d.pasta.isEmpty()) {
        ui.message(MessageKind::Error, MsgCaminhoExportacaoVazio);
        ui.setProgress(0, 0);
        forms::Abort();
    }
    ui.setProgressLabel(QStringLiteral("..."));
    ui.setProgress(0, static_cast<long long>(registros));
    // Lets the window draw the neutral label before the server is asked for its time, since the
    // file name is not known until then.
    ui.processEvents();
    // The stamp comes from the database server's clock, not the workstation's. Prefix PED with
    // extension .txt gives PED, the stamp, then .txt.
    d.nome = prefixo + CarimboDataHora(DataHoraServidor(conn), formato) + extensao;
    d.caminho = d.pasta + u'/' + d.nome;
    ui.setProgressLabel(QStringLiteral("Gerando Arquivo ") + d.nome + QStringLiteral("..."));
    return d;
}

template <class T>
ResultadoArquivo GeraTexto(const db::Connection& conn, UserInteraction& ui, const QString& pasta,
                           const ListaRemessa<T>& lista, QString& nomeArquivo,
                           const grid::FormatSettings& formato, const QString& prefixo,
                           const std::function<QString(const T&)>& linha,
                           ConjuntoArquivos* conjunto) {
    // Called outside the try below, so the abort for an empty folder leaves with its own type
    // instead of being rewrapped as a runtime_error.
    const Destino d =
        Prepara(conn, ui, pasta, lista.size(), prefixo, QStringLiteral(".txt"), formato);
    // Declared before the try because the handler needs it to learn where the partial lines were
    // kept.
    ArquivoTextoRemessa arquivo;
    try {
        arquivo.criaSubstituindo(d.caminho);
        const auto total = static_cast<long long>(lista.size());
        // An empty list skips the loop but still reaches conclui, so it ends as a file without
        // lines. Progress shows records already finished: three records report 0, 1 and 2.
        for (long long i = 0; i < total; ++i) {
            ui.setProgress(i, total);
            arquivo.escreve(linha(lista[static_cast<size_t>(i)]));
            arquivo.terminaLinha();
            ui.processEvents();
        }
        arquivo.conclui(conjunto);
    } catch (const std::exception& e) {
        const QString parcial = arquivo.abandona();
        // With no partial file to mention, the original exception goes on with its type. Otherwise
        // a runtime_error carries the old text plus the partial name, so callers cannot tell the
        // causes apart by type.
        if (parcial.isEmpty()) throw;
        throw std::runtime_error(
            (QString::fromUtf8(e.what()) +
             QStringLiteral(" As linhas já gravadas ficaram em \"%1\".").arg(parcial))
                .toStdString());
    }
    // Reached only on success, so after an exception the caller's nomeArquivo keeps its former
    // value.
    nomeArquivo = d.nome;
    ResultadoArquivo r;
    r.caminho = d.caminho;
    // With a conjunto, this means written and handed over: the file takes its final name only when
    // the set is published.
    r.completo = true;
    return r;
}

// ---- workbooks ------------------------------------------------------------------------------

std::u16string_view utf16(const QString& s) {
    // The view borrows the string's buffer and must not outlive or survive a change to it. The
    // size counts UTF-16 units, so a character outside the basic plane counts as two.
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size())};
}

// One sheet column for records of type T: heading, width and the function that writes its cell.
// Row and column are zero-based, and row 0 belongs to the headings.
template <class T>
struct Coluna {
    const char* cabecalho;
    double largura;
    std::function<void(excel::Sheet&, int linha, int coluna, const T&)> escreve;
};

template <class T>
Coluna<T> texto(const char* cabecalho, double largura, QString T::*campo) {
    // The member pointer is captured by value, so the function stays valid inside the static
    // column tables.
    return {cabecalho, largura, [campo](excel::Sheet& s, int l, int c, const T& r) {
                s.writeText(l, c, utf16(r.*campo));
            }};
}

template <class T>
Coluna<T> numero(const char* cabecalho, double largura, double T::*campo) {
    // Written without a test, so a value of 0 gives a cell holding 0, unlike an invalid date,
    // which gives no cell.
    return {cabecalho, largura, [campo](excel::Sheet& s, int l, int c, const T& r) {
                s.writeNumber(l, c, r.*campo);
            }};
}

template <class T>
Coluna<T> data(const char* cabecalho, double largura, QDate T::*campo) {
    // Writes a real date cell shown through kFormatoData. Date fields that the records hold as
    // QString go through texto instead and stay plain text.
    return {cabecalho, largura, [campo](excel::Sheet& s, int l, int c, const T& r) {
                const QDate d = r.*campo;
                if (d.isValid())  // a date of 0 leaves the cell empty and unformatted
                    s.writeDate(l, c, d.year(), static_cast<unsigned>(d.month()),
                                static_cast<unsigned>(d.day()), kFormatoData);
            }};
}

template <class T>
ResultadoArquivo GeraPlanilha(const db::Connection& conn, UserInteraction& ui, const QString& pasta,
                              const ListaRemessa<T>& lista, QString& nomeArquivo,
                              const grid::FormatSettings& formato, const QString& prefixo,
                              const char* nomeFolha, const std::vector<Coluna<T>>& colunas,
                              ConjuntoArquivos* conjunto) {
    const Destino d =
        Prepara(conn, ui, pasta, lista.size(), prefixo, QStringLiteral(".xls"), formato);
    ResultadoArquivo r;
    // Remembered from before the question, because the publishing step must know whether the user
    // was asked about an existing file.
    const bool existia = QFileInfo::exists(d.caminho);
    // Asked before any cell is built, so a refusal leaves no temporary file and adds nothing to
    // conjunto.
    if (existia && !ui.ask(MessageKind::Warning, kPerguntaSobrescrever)) {
        r.sobrescritaRecusada = true;
        return r;
    }
    excel::Biff8Workbook livro;
    excel::Sheet& folha = livro.addSheet(std::string_view(nomeFolha));
    const auto total = static_cast<long long>(lista.size());
    for (long long i = 0; i < total; ++i) {
        ui.setProgress(i, total);
        // Headings and widths are set in the first record's pass, so an empty list gives a sheet
        // with neither.
        if (i == 0) {
            for (size_t c = 0; c < colunas.size(); ++c) {
                folha.writeText(0, static_cast<int>(c), std::string_view(colunas[c].cabecalho));
                folha.setColumnWidth(static_cast<int>(c), colunas[c].largura);
            }
        }
        // Record i goes to row i + 1 because row 0 holds the headings: the first record lands on
        // row 1. The position in colunas is the sheet column.
        for (size_t c = 0; c < colunas.size(); ++c)
            colunas[c].escreve(folha, static_cast<int>(i + 1), static_cast<int>(c),
                               lista[static_cast<size_t>(i)]);
        ui.processEvents();
    }
    // Set before saving, so the result names the intended path even when the save fails.
    r.caminho = d.caminho;
    QString temporario;
    try {
        const NomeReservado t = ReservaTemporario(d.caminho);
        // Kept outside the try's scope so the handler can delete the file. It stays empty if the
        // reservation itself throws, and then there is nothing to delete.
        temporario = t.temporario;
        ::close(t.fd);
        livro.save(QFile::encodeName(temporario).toStdString());
        // replaces only the file the user agreed to overwrite
        const ArquivoPendente pendente{temporario, d.caminho, existia};
        if (conjunto)
            conjunto->adiciona(pendente);
        else
            Publica(pendente);
        // Reached only if saving and publishing, or joining the set, did not throw.
        r.completo = true;
    } catch (const std::exception&) {
        if (!temporario.isEmpty()) QFile::remove(temporario);  // a workbook is whole or nothing
        // The exception ends here, unlike in the text path, so callers must test completo to
        // notice a failed save.
        ui.message(MessageKind::Warning,
                   QStringLiteral("Erro ao Salvar o arquivo no caminho ") + d.caminho);
    }
    nomeArquivo = d.nome;
    return r;
}

// List order is sheet order, so moving an entry moves its column. Longitude comes before Latitude
// here, the reverse of the client table.
const std::vector<Coluna<TPedidoRastreador>>& colunasPedidos() {
    using P = TPedidoRastreador;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Each width is the heading's length plus 3: "Documento" has 9 characters and gets 12.
    static const std::vector<Coluna<P>> c = {
        texto<P>("Documento", 12, &P::FDocumento),
        texto<P>("CNPJ Cliente", 15, &P::FCNPJCliente),
        texto<P>("Nome", 7, &P::FNome),
        texto<P>("Dt. Registro", 15, &P::FDTRegistro),
        data<P>("Dt Prevista de Operacao", 26, &P::FDTPrevistaOperacao),
        numero<P>("Peso", 7, &P::FPeso),
        numero<P>("Volume", 9, &P::FVolume),
        numero<P>("Valor", 8, &P::FValor),
        numero<P>("Tempo Servico", 16, &P::FTempoServico),
        numero<P>("Inicio Janela", 16, &P::FInicioJanela),
        numero<P>("Fim Janela", 13, &P::FFimJanela),
        texto<P>("Endereco", 11, &P::FEndereco),
        texto<P>("Numero", 9, &P::FNumero),
        texto<P>("Bairro", 9, &P::FBairro),
        texto<P>("Cidade", 9, &P::FCidade),
        texto<P>("Estado (UF)", 14, &P::FEstadoUF),
        texto<P>("CEP", 6, &P::FCEP),
        texto<P>("Complemento", 14, &P::FComplemento),
        texto<P>("Referencia", 13, &P::FReferencia),
        numero<P>("Longitude", 12, &P::FLongitude),
        numero<P>("Latitude", 11, &P::FLatitude),
        texto<P>("Obs.", 7, &P::FObs),
        texto<P>("Tipo Trans (D,I)", 19, &P::FTipoTrans),
        texto<P>("Tipo Operacao", 16, &P::FTipoOperacao),
    };
    return c;
}

// Same rules as the order table, including heading length plus 3 for the width: "Estado (UF)
// Transp" has 18 characters and gets 21. Latitude precedes Longitude in both the main and the
// Transp pairs.
const std::vector<Coluna<TClienteRastreador>>& colunasClientes() {
    using C = TClienteRastreador;
    static const std::vector<Coluna<C>> c = {
        texto<C>("ID_Entrada", 13, &C::FIDEntrada),
        texto<C>("CNPJ", 7, &C::FCNPJ),
        texto<C>("Nome", 7, &C::FNome),
        texto<C>("Endereco", 11, &C::FEndereco),
        texto<C>("Numero", 9, &C::FNumero),
        texto<C>("Referencia", 13, &C::FReferencia),
        texto<C>("Bairro", 9, &C::FBairro),
        texto<C>("Cidade", 9, &C::FCidade),
        texto<C>("Estado (UF)", 14, &C::FEstadoUF),
        texto<C>("CEP", 6, &C::FCEP),
        texto<C>("Interface", 12, &C::FInterface),
        texto<C>("Complemento", 14, &C::FComplemento),
        numero<C>("Latitude", 11, &C::FLatitude),
        numero<C>("Longitude", 12, &C::FLongitude),
        texto<C>("Tipo Transp (D,I)", 20, &C::FTipoTransp),
        texto<C>("Dt. Registro", 15, &C::FDTRegistro),
        numero<C>("Inicio Janela", 16, &C::FInicioJanela),
        numero<C>("Fim Janela", 13, &C::FFimJanela),
        numero<C>("Tempo Servico", 16, &C::FTempoServico),
        texto<C>("Cod. Setor", 13, &C::FCodSetor),
        texto<C>("Descr. Setor", 15, &C::FDescSetor),
        texto<C>("Cod. SubSetor", 16, &C::FCodSubSetor),
        texto<C>("Descr. SubSetor", 18, &C::FDescSubSetor),
        texto<C>("Cod Regiao", 13, &C::FCodRegiao),
        texto<C>("Descr. Regiao", 16, &C::FDescRegiao),
        texto<C>("Obs.", 7, &C::FObs),
        texto<C>("Endere. Transp", 17, &C::FEndereTransp),
        texto<C>("Num. Transp", 14, &C::FNumTransp),
        texto<C>("CEP Transp", 13, &C::FCepTransp),
        texto<C>("Bairro Transp", 16, &C::FBairroTransp),
        texto<C>("Cidade Transp", 16, &C::FCidadeTransp),
        texto<C>("Estado (UF) Transp", 21, &C::FEstadoUFTransp),
        texto<C>("Complemento Transp", 21, &C::FComplemTransp),
        texto<C>("Nome Transp", 14, &C::FNomeTransp),
        numero<C>("Latitude Transp", 18, &C::FLatitudeTransp),
        numero<C>("Longitude Transp", 19, &C::FLongitudeTransp),
    };
    return c;
}

} // namespace

QString PastaExportacao(const db::Dataset& Q_Parametros) {
    // Tested before currentRow is used, as an empty dataset has no row to read. Each early return
    // gives an empty string, which Prepara later turns into the configuration message.
    if (Q_Parametros.isEmpty()) return {};
    const int c = Q_Parametros.columnIndex(QStringLiteral("CAMINHO_GRAVACAO_ARQUIVO_EXP"));
    // A negative index means the query has no such column, which is treated like a missing value.
    if (c < 0) return {};
    const QVariant& v = Q_Parametros.value(static_cast<size_t>(Q_Parametros.currentRow()), c);
    return v.isNull() ? QString() : v.toString();
}

ResultadoArquivo GeraArquivoRemessa(const db::Connection& conn, UserInteraction& ui,
                                    const QString& pasta,
                                    const ListaRemessa<TPedidoRoteirizador>& lista,
                                    QString& nomeArquivo, const grid::FormatSettings& formato,
                                    ConjuntoArquivos* conjunto) {
    // The record type is spelled out because a lambda cannot be matched to the std::function
    // parameter while T is still being deduced.
    return GeraTexto<TPedidoRoteirizador>(
        conn, ui, pasta, lista, nomeArquivo, formato, QStringLiteral("PED"),
        [](const TPedidoRoteirizador& r) {
            // Fields are joined with no separator or padding, so the fixed line width depends on
            // the records holding each field at its full width. A shorter field would shift all
            // those after it.
            return r.FIdCliente + r.FNumeroPedido + r.FPedidoInativo + r.FPeso + r.FVolume;
        },
        conjunto);
}

ResultadoArquivo GeraArquivoRemessa(const db::Connection& conn, UserInteraction& ui,
                                    const QString& pasta,
                                    const ListaRemessa<TClienteRoteirizador>& lista,
                                    QString& nomeArquivo, const grid::FormatSettings& formato,
                                    ConjuntoArquivos* conjunto) {
    return GeraTexto<TClienteRoteirizador>(
        conn, ui, pasta, lista, nomeArquivo, formato, QStringLiteral("CLI"),
        [](const TClienteRoteirizador& r) {
            // The order of these fields is the line's layout. As with orders, nothing is padded
            // here, so FFax starts in the right place only if the seven fields before it are full
            // width.
            return r.FId + r.FNome + r.FEndereco + r.FCidade + r.FEstado + r.FCep + r.FTelefone +
                   r.FFax;
        },
        conjunto);
}

ResultadoArquivo GeraArquivoRemessa(const db::Connection& conn, UserInteraction& ui,
                                    const QString& pasta,
                                    const ListaRemessa<TPedidoRastreador>& lista,
                                    QString& nomeArquivo, const grid::FormatSettings& formato,
                                    ConjuntoArquivos* conjunto) {
    // Shares the PED prefix with the order text file, and only the extension keeps the two names
    // apart. The type is deduced here, since the column table already carries it.
    return GeraPlanilha(conn, ui, pasta, lista, nomeArquivo, formato, QStringLiteral("PED"),
                        "Pedidos_xls", colunasPedidos(), conjunto);
}

ResultadoArquivo GeraArquivoRemessa(const db::Connection& conn, UserInteraction& ui,
                                    const QString& pasta,
                                    const ListaRemessa<TClienteRastreador>& lista,
                                    QString& nomeArquivo, const grid::FormatSettings& formato,
                                    ConjuntoArquivos* conjunto) {
    // The sheet name and the column table must both suit the client record. The table's type
    // enforces its half, while the sheet name is a plain string that nothing checks.
    return GeraPlanilha(conn, ui, pasta, lista, nomeArquivo, formato, QStringLiteral("CLI"),
                        "Clientes_xls", colunasClientes(), conjunto);
}

} // namespace zepra::remessa
