#pragma once
// GeraArquivoRemessa: the generic "Roteirizador" text files (layout 1) and the Visilog
// workbooks (layout 2), written from the record lists of a generation without reading the
// database (only the server's clock, for the stamped name).
#include "publicacao_arquivos.h"
#include "registros_remessa.h"
#include "resultado_arquivo.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/forms/configuracao_modulo.h"
#include "common/grid/format_settings.h"
#include "common/interaction.h"

#include <QString>

namespace zepra::remessa {

/// The output kinds of GeraArquivoRemessa.
enum class TipoArquivoRemessa {
    PedidosTexto = 0,     ///< TPedidoRoteirizador -> PED<stamp>.txt
    ClientesTexto = 1,    ///< TClienteRoteirizador -> CLI<stamp>.txt
    PedidosPlanilha = 2,  ///< TPedidoRastreador -> PED<stamp>.xls, sheet "Pedidos_xls"
    ClientesPlanilha = 3, ///< TClienteRastreador -> CLI<stamp>.xls, sheet "Clientes_xls"
};

/// "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o "Caminho Arquivo Exportação" nos
/// Parâmetros Venda aba "Roteirização". Por favor verifique."
extern const QString MsgCaminhoExportacaoVazio;

/// CAMINHO_GRAVACAO_ARQUIVO_EXP of the current row of the parameter query (empty without a
/// row or a value).
QString PastaExportacao(const db::Dataset& Q_Parametros);

// Common behaviour of the four overloads (`pasta` is the export folder as read; it is trimmed):
// - empty folder: the error message above, the progress panel hidden (setProgress(0, 0)) and
//   the whole generation stopped with forms::EAbort;
// - progress: label "...", maximum = records, then "Gerando Arquivo <name>...", position per
//   record, processEvents after each;
// - the stamped name is prefix + CarimboDataHora(server time) + extension, in the folder;
//   on success `nomeArquivo` receives the bare name and `caminho` the full path.
// Every file is written under its name + ".parcial" and takes its name when complete: at
// once, or when `conjunto` is published. An existing file of that name is replaced then.
// Text files (kinds 0, 1): the fields as the records hold them, CR LF, Windows-1252 (the
// folder must exist); an error keeps the lines written under the ".parcial" name (said in
// the error's text) and propagates.
// Workbooks (kinds 2, 3): an existing file triggers the question "O Arquivo informado já
// existe. \r\nDeseja sobrescrever o arquivo existente?"; No returns at once with
// `sobrescritaRecusada` and `nomeArquivo` untouched. A save that fails shows the warning
// "Erro ao Salvar o arquivo no caminho <path>", still sets `nomeArquivo`, and reports
// `completo` false. An error while cells are written propagates.

/// Kind 0: the order text file (63 characters a line).
ResultadoArquivo GeraArquivoRemessa(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta,
    const ListaRemessa<TPedidoRoteirizador>& lista, QString& nomeArquivo,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);
/// Kind 1: the client text file (225 characters a line).
ResultadoArquivo GeraArquivoRemessa(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta,
    const ListaRemessa<TClienteRoteirizador>& lista, QString& nomeArquivo,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);
/// Kind 2: the Visilog order workbook.
ResultadoArquivo GeraArquivoRemessa(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta,
    const ListaRemessa<TPedidoRastreador>& lista, QString& nomeArquivo,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);
/// Kind 3: the Visilog client workbook.
ResultadoArquivo GeraArquivoRemessa(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta,
    const ListaRemessa<TClienteRastreador>& lista, QString& nomeArquivo,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

} // namespace zepra::remessa
