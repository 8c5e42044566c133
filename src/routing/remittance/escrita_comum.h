#pragma once
// The steps every file writer of the Pathfind and Roadnet layouts shares: open the query,
// create the folder, choose the dated name, report progress, and turn any failure into the
// writer's message while keeping what was already written. Internal to the writers.
#include "publicacao_arquivos.h"
#include "resultado_arquivo.h"
#include "texto_remessa.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/format_settings.h"
#include "common/interaction.h"

#include <QHash>
#include <QStringList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace zepra::remessa::detalhe {

/// "Não foi possível gerar o arquivo de remessa para <objeto>! \rOcorreu o seguinte erro: " +
/// the error's text, then where the lines written were kept, when some were.
QString MensagemFalha(const QString& objeto, const std::exception& erro,
                      const QStringList& parciais = {});

/// Label "...", bar maximum, repaint, then "Gerando arquivo <caminho>...".
void IniciaProgresso(UserInteraction& ui, long long maximo, const QString& caminho);
/// Hides the progress panel (position and maximum 0).
void OcultaProgresso(UserInteraction& ui);

/// Closes the query, binds the company when one is given, opens it.
void AbreConsulta(const db::Connection& conn, db::Dataset& consulta, std::optional<int> empresa);
/// Binds the company as AbreConsulta will and queues the query on the connection's read-ahead,
/// so the server runs it while the step before converts and writes. A query bound per order
/// is left alone: it runs once for each.
void AntecipaConsulta(const db::Connection& conn, db::Dataset& consulta, std::optional<int> empresa);

/// The date of the writers' dated names: the set's when it has one, else the server's day.
QDate DataDosArquivos(const db::Connection& conn, const ConjuntoArquivos* conjunto);

/// A field of a query row as text (what the ERP's AsString gives).
QString Campo(const db::Dataset& consulta, size_t linha, const QString& campo,
              const grid::FormatSettings& formato);

/// The item rows of each order, from either item query: the per-order one (it binds
/// :SEQUENCIAL_PEDIDO and is run again for every order) or the one that reads the items of
/// every listed order at once (run on the first request, its rows then taken per order).
class ItensPorPedido {
public:
    ItensPorPedido(const db::Connection& conn, db::Dataset& itens, int empresa);
    /// Rows [first, second) of the item query that belong to the order.
    std::pair<size_t, size_t> itensDe(qlonglong pedido);
    const db::Dataset& consulta() const noexcept { return itens_; }

private:
    const db::Connection& conn_;
    db::Dataset& itens_;
    int empresa_;
    bool porPedido_;
    bool lido_ = false;
    QHash<qlonglong, std::pair<size_t, size_t>> faixas_;
};

/// One file of one record per query row.
struct ArquivoDeLinhas {
    QString base;                 ///< "REMESSA_CLIENTE", …
    QString objeto;               ///< "clientes", … (in the failure message)
    std::optional<int> empresa;   ///< bound as CODIGO_EMPRESA when set
    /// Writes the fields of one row (the line end follows).
    std::function<void(ArquivoTextoRemessa&, const db::Dataset&, size_t)> registro;
    /// After the last row, once the file is closed: panel and success message.
    std::function<void(UserInteraction&)> aoConcluir;
};

/// The common writer: query, folder, dated name, one line per row with progress, closing;
/// any failure shows the writer's message and leaves the lines written. The query is closed
/// when it returns.
ResultadoArquivo EscreveArquivoDeLinhas(const db::Connection& conn, UserInteraction& ui,
                                        const QString& pasta, db::Dataset& consulta,
                                        const grid::FormatSettings& formato,
                                        const ArquivoDeLinhas& descricao,
                                        ConjuntoArquivos* conjunto);

/// The client record shared by the Pathfind and Roadnet client files (237 characters); with
/// `coordenadasComVirgula` every '.' of LATITUDE and LONGITUDE becomes ','.
void EscreveRegistroCliente(ArquivoTextoRemessa& arquivo, const db::Dataset& consulta,
                            size_t linha, const grid::FormatSettings& formato,
                            bool coordenadasComVirgula);

} // namespace zepra::remessa::detalhe
