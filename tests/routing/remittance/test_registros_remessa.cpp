/*
 * Turns rows of a hand-made pending list into five kinds of record and checks them field by field,
 * then checks the list that holds such records. Every record comes from DaLinha, which takes the
 * dataset and a row number and looks the columns up by name. Some fields are padded to a fixed
 * width, others are only cut to a maximum, and the TPedidoRastreador ones keep numbers and dates
 * as values. Chave() gives the text under which ListaRemessa files a record, so the padding of a
 * key field is part of the key.
 */
#include "routing/remittance/registros_remessa.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace zepra;
using namespace zepra::remessa;

namespace {

// A pending-list row as the workspace holds it (column names as the server returns them).
db::Dataset ListaPendentes() {
    db::Dataset d;
    std::vector<db::Column> cols;
    // The order matters: appendRow below matches its values to these 25 names by position. The
    // names are lower case here and upper case in a later test, and DaLinha must find both.
    for (const char* n : {"selecionado", "codigo_cliente", "sequencial_pedido", "pedido_inativo",
                          "total_peso", "total_qtde", "valor_total", "situacao", "data_entrega",
                          "razao_social", "nome_fantazia", "endereco", "numero", "bairro",
                          "cidade", "uf", "estado", "cep", "telefone", "fax", "tempo_servico",
                          "sequencial_regiao_venda", "nome", "codigo_representante",
                          "representante"})
        cols.push_back({QString::fromLatin1(n)});
    d.defineColumns(cols);
    const QString setenta = QString(70, u'N');
    // Texts longer than their fields, to show the cuts: address 60 to 50, district 40 to 30, city
    // 35 to 30, region name 40 to 30.
    d.appendRow({1, 7001, qlonglong(700001), QVariant(), 12.5, 3.0, 368.33, "L", QDate(2026, 12, 14),
                 "AÇOUGUE SÃO JOÃO", setenta, QString(60, u'R'), "100", QString(40, u'B'),
                 QString(35, u'C'), "PR", "PARANÁ", "85851000", "(45) 3523-0000", QVariant(), 20.0,
                 3, QString(40, u'G'), 71, "JOSÉ"});
    // The awkward row: a 19-digit order number, a negative quantity, and nulls in twelve columns,
    // among them weight, delivery date and postcode.
    d.appendRow({1, 7002, qlonglong(1234567890123456789LL), "S", QVariant(), -0.5, QVariant(), "C",
                 QVariant(), setenta, "BAR", "RUA", QVariant(), "B", "C", "SP", "SÃO PAULO",
                 QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                 QVariant()});
    return d;
}

// Codes are right-aligned in 15 characters: 700001 gets nine blanks before it. Quantities have
// nine whole digits, a comma and six decimals, so 12.5 becomes 000000012,500000. A null
// pedido_inativo still fills its one column with a blank.
TEST(TPedidoRoteirizador, PaddedFieldsAndBrazilianPattern) {
    const db::Dataset d = ListaPendentes();
    const auto a = TPedidoRoteirizador::DaLinha(d, 0);
    EXPECT_EQ(a.FIdCliente, "           7001");
    EXPECT_EQ(a.FNumeroPedido, "         700001");
    EXPECT_EQ(a.FPedidoInativo, " ");
    EXPECT_EQ(a.FPeso, "000000012,500000");
    EXPECT_EQ(a.FVolume, "000000003,000000");
    EXPECT_EQ(a.FSituacaoPedido, "L");
    EXPECT_EQ(a.FSituacaoIntegracao, "E");
    EXPECT_EQ(a.Chave(), a.FNumeroPedido);

    const auto b = TPedidoRoteirizador::DaLinha(d, 1);
    EXPECT_EQ(b.FNumeroPedido, "123456789012345");  // cut to its first 15 characters
    EXPECT_EQ(b.FPedidoInativo, "S");
    EXPECT_EQ(b.FPeso, "000000000,000000");  // null weight reads as 0
    // The sign comes in front of the pattern and takes none of its digits, so a negative value is
    // 17 characters long instead of 16.
    EXPECT_EQ(b.FVolume, "-000000000,500000");
}

TEST(TClienteRoteirizador, WidthsOfTheRoteirizadorFile) {
    const db::Dataset d = ListaPendentes();
    const auto c = TClienteRoteirizador::DaLinha(d, 0);
    EXPECT_EQ(c.FId, "           7001");
    // 16 letters and 44 blanks make 60. Widths count characters, not UTF-8 bytes, so Ç and Ã take
    // one place each.
    EXPECT_EQ(c.FNome, "AÇOUGUE SÃO JOÃO" + QString(44, u' '));
    EXPECT_EQ(c.FEndereco, QString(50, u'R'));
    EXPECT_EQ(c.FCidade, QString(30, u'C'));
    EXPECT_EQ(c.FEstado, "PARANÁ" + QString(14, u' '));
    // Postcode and telephone are right-aligned, to 10 and 20 characters, while name and state are
    // filled on the right.
    EXPECT_EQ(c.FCep, "  85851000");
    EXPECT_EQ(c.FTelefone, "      (45) 3523-0000");
    EXPECT_EQ(c.FFax, QString(20, u' '));
    EXPECT_EQ(c.Chave(), c.FId);
}

// Order and customer codes are padded to 15 here too, but the representative's code and name stay
// as they are. Weight has three decimals, quantity and value two, with no leading zeros.
TEST(TPedidoRoadnet, PatternsWithDecimalComma) {
    const db::Dataset d = ListaPendentes();
    const auto r = TPedidoRoadnet::DaLinha(d, 0);
    EXPECT_EQ(r.FNumeroPedido, "         700001");
    EXPECT_EQ(r.FCodigoCliente, "           7001");
    EXPECT_EQ(r.FCodigoRepresentante, "71");
    EXPECT_EQ(r.FNomeRepresentante, "JOSÉ");
    EXPECT_EQ(r.FPeso, "12,500");
    EXPECT_EQ(r.FQuantidade, "3,00");
    EXPECT_EQ(r.FValor, "368,33");
    EXPECT_EQ(r.FDataEntrega, "14/12/2026");
    EXPECT_EQ(r.FSituacaoPedido, "L");
    EXPECT_EQ(r.FSituacaoIntegracao, "E");
    const auto s = TPedidoRoadnet::DaLinha(d, 1);
    // A null date gives an empty text, whereas a null weight is written as a zero with its
    // decimals.
    EXPECT_EQ(s.FDataEntrega, "");
    EXPECT_EQ(s.FPeso, "0,000");
}

TEST(TPedidoRastreador, VisilogOrderFields) {
    const db::Dataset d = ListaPendentes();
    const auto p = TPedidoRastreador::DaLinha(d, 0);
    EXPECT_EQ(p.FDocumento, "700001");
    EXPECT_EQ(p.FCNPJCliente, "7001");
    // The order takes its name from nome_fantazia, the seventy Ns, cut to 50; the customer record
    // below takes razao_social.
    EXPECT_EQ(p.FNome, QString(50, u'N'));
    EXPECT_EQ(p.FDTRegistro, "");
    EXPECT_EQ(p.FDTPrevistaOperacao, QDate(2026, 12, 14));
    EXPECT_DOUBLE_EQ(p.FPeso, 12.5);
    EXPECT_DOUBLE_EQ(p.FVolume, 3.0);
    EXPECT_DOUBLE_EQ(p.FValor, 368.33);
    EXPECT_DOUBLE_EQ(p.FTempoServico, 20.0);
    EXPECT_DOUBLE_EQ(p.FInicioJanela, 0.0);
    EXPECT_EQ(p.FEndereco, QString(50, u'R'));
    EXPECT_EQ(p.FNumero, "100");
    EXPECT_EQ(p.FBairro, QString(30, u'B'));
    EXPECT_EQ(p.FCidade, QString(30, u'C'));
    EXPECT_EQ(p.FEstadoUF, "PR");
    EXPECT_EQ(p.FCEP, "85851000");
    EXPECT_EQ(p.FSituacaoPedido, "L");
    EXPECT_EQ(p.FSituacaoIntegracao, "E");

    const auto q = TPedidoRastreador::DaLinha(d, 1);
    EXPECT_FALSE(q.FDTPrevistaOperacao.isValid());  // no delivery date: 0
    EXPECT_DOUBLE_EQ(q.FPeso, 0.0);
}

// The column numero is missing altogether here, not merely null. DaLinha must still build the
// record and leave the field empty.
TEST(TPedidoRastreador, SentListWithoutNumeroLeavesItEmpty) {
    db::Dataset d;
    d.defineColumns({{"SEQUENCIAL_PEDIDO"}, {"CODIGO_CLIENTE"}});
    d.appendRow({qlonglong(20013), 1008});
    const auto p = TPedidoRastreador::DaLinha(d, 0);
    EXPECT_EQ(p.FDocumento, "20013");
    EXPECT_EQ(p.FNumero, "");
}

// The third argument of DaLinha goes unchanged into FIDEntrada. Row 1 has the seventy Ns in
// razao_social, so this time the cut shows in the customer's name.
TEST(TClienteRastreador, NameOfSeventyKeepsFifty) {
    const db::Dataset d = ListaPendentes();
    const auto c = TClienteRastreador::DaLinha(d, 1, "I");
    EXPECT_EQ(c.FIDEntrada, "I");
    EXPECT_EQ(c.FCNPJ, "7002");
    EXPECT_EQ(c.FNome, QString(50, u'N'));
    const auto a = TClienteRastreador::DaLinha(d, 0, "A");
    EXPECT_EQ(a.FIDEntrada, "A");
    EXPECT_EQ(a.FNome, "AÇOUGUE SÃO JOÃO");
    EXPECT_EQ(a.FEndereco, QString(50, u'R'));
    EXPECT_EQ(a.FNumero, "100");
    EXPECT_EQ(a.FBairro, QString(30, u'B'));
    EXPECT_EQ(a.FCidade, QString(30, u'C'));
    EXPECT_EQ(a.FEstadoUF, "PR");
    EXPECT_EQ(a.FCEP, "85851000");
    EXPECT_EQ(a.FCodRegiao, "3");
    // The region's description comes from the column called just "nome".
    EXPECT_EQ(a.FDescRegiao, QString(30, u'G'));
    EXPECT_EQ(a.FSituacaoIntegracao, "E");
    EXPECT_EQ(a.FReferencia, "");
    EXPECT_DOUBLE_EQ(a.FLatitude, 0.0);
    EXPECT_EQ(a.Chave(), "7001");
}

// Adiciona accepts repeated keys, so keeping them out is up to the caller, who asks Contem first.
// Rows 0, 1, 0 give three orders but two customers. For a repeated key IndiceDe answers the first
// position, here 0 rather than 2, and -1 for an unknown one.
TEST(ListaRemessa, InsertionOrderAndFirstKeyWins) {
    const db::Dataset d = ListaPendentes();
    ListaRemessa<TClienteRoteirizador> clientes;
    ListaRemessa<TPedidoRoteirizador> pedidos;
    for (size_t linha : {0u, 1u, 0u}) {
        pedidos.Adiciona(TPedidoRoteirizador::DaLinha(d, linha));  // no test for duplicates
        auto c = TClienteRoteirizador::DaLinha(d, linha);
        if (!clientes.Contem(c.Chave())) clientes.Adiciona(std::move(c));
    }
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos.Chave(0), "         700001");
    EXPECT_EQ(pedidos.Chave(1), "123456789012345");
    EXPECT_EQ(pedidos.IndiceDe("         700001"), 0);
    ASSERT_EQ(clientes.size(), 2u);
    EXPECT_EQ(clientes[1].FId, "           7002");
    EXPECT_EQ(clientes.IndiceDe("nenhum"), -1);

    ListaRemessa<TClienteRastreador> visilog;
    visilog.Adiciona(TClienteRastreador::DaLinha(d, 0, "I"));
    // The list goes by the key stored at Adiciona: changing the field afterwards does not refile
    // record 0, so the search below for "abc" finds record 1, added under "ABC".
    visilog[0].FCNPJ = "abc";
    visilog.Adiciona("ABC", TClienteRastreador::DaLinha(d, 1, "A"));
    EXPECT_EQ(visilog.IndiceDe("abc"), 1);  // keys compare without regard to case
}

} // namespace
