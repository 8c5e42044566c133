#pragma once
// A small order list in memory, shaped like the routing window's lists, with the grid
// definition the tests of the grid, the export and the Qt views share.
#include "common/db/dataset.h"
#include "common/grid/grid_definition.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace zepra::testdata {

inline QVariant nullNumber() { return QVariant(QMetaType::fromType<double>()); }
inline QVariant nullDate() { return QVariant(QMetaType::fromType<QDate>()); }

/// Five orders; row 1 has status "C", row 3 "R"; row 3 has no date and no weight.
inline void fillOrders(db::Dataset& d) {
    using db::ValueKind;
    d.defineColumns({{"SELECIONADO", 0, ValueKind::Integer},
                     {"SEQUENCIAL_PEDIDO", 0, ValueKind::Integer},
                     {"RAZAO_SOCIAL", 0, ValueKind::Text},
                     {"SITUACAO", 0, ValueKind::Text},
                     {"DATA_EMISSAO", 0, ValueKind::Date},
                     {"TOTAL_PESO", 0, ValueKind::Number},
                     {"TOTAL_QTDE", 0, ValueKind::Number},
                     {"OBSERVACAO_PEDIDO", 0, ValueKind::Text},
                     {"DATA_ENTREGA", 0, ValueKind::DateTime}});
    const qlonglong z = 0;
    d.appendRow({z, qlonglong(101), QString("Padaria Central"), QString("A"), QDate(2024, 3, 5),
                 1234.5, 12.0, QString("entregar cedo"), QDateTime(QDate(2024, 3, 8), QTime(0, 0))});
    d.appendRow({z, qlonglong(102), QString("Mercado Bom Preço"), QString("C"), QDate(2024, 3, 6),
                 980.125, 7.4, QString(), QDateTime(QDate(2024, 3, 9), QTime(14, 30, 15))});
    d.appendRow({z, qlonglong(103), QString("Açougue São José"), QString("A"), QDate(2024, 3, 7),
                 0.5, 1.0, QString("portão 2"), QDateTime(QDate(2024, 3, 9), QTime(0, 0))});
    d.appendRow({z, qlonglong(104), QString("Padaria do Bairro"), QString("R"), nullDate(),
                 nullNumber(), 3.0, QString(), QDateTime(QDate(2024, 3, 10), QTime(0, 0))});
    d.appendRow({z, qlonglong(105), QString("Supermercado Ideal"), QString("A"), QDate(2024, 12, 31),
                 15000.0, 250.6, QString(), QDateTime(QDate(2024, 12, 31), QTime(0, 0))});
    d.first();
}

/// The grid over fillOrders: tick column, five visible columns, two hidden ones, a weight
/// sum and a row count in the footer, red text for status "C" or "R".
inline grid::GridDefinition ordersGrid() {
    grid::GridDefinition g;
    g.addCheckBoxColumn("SELECIONADO");
    g.addColumn("SEQUENCIAL_PEDIDO", "Pedido", 70);
    g.addColumn("RAZAO_SOCIAL", "Razão Social", 220);
    g.addColumn("DATA_EMISSAO", "Emissão", 80);
    g.addColumn("TOTAL_PESO", "Peso", 90, "##,##0.00");
    g.addColumn("TOTAL_QTDE", "Volumes", 70, "##,##0");
    g.addHiddenColumn("SITUACAO");
    g.addHiddenColumn("OBSERVACAO_PEDIDO");
    g.addColumn("DATA_ENTREGA", "Entrega", 90);
    g.addSummary({"TOTAL_PESO", grid::SummaryKind::Sum, {}});
    g.addSummary({"SEQUENCIAL_PEDIDO", grid::SummaryKind::Count, "Total:,0"});
    g.addRowColorWhen("SITUACAO", {"C", "R"}, grid::Color::red());
    return g;
}

} // namespace zepra::testdata
