/*
 * Builds the remittance records from rows of the pending or sent list. Each DaLinha wraps its row
 * in a Linha, which looks columns up by name and converts the values, then fills one record and
 * returns it by value. The Roteirizador records hold padded, fixed-width text, while the
 * Rastreador ones keep numbers and the date in their own types and only shorten long texts. Fields
 * that a DaLinha does not assign keep their defaults. The text each record returns as its key is
 * therefore padded in some layouts and plain in others.
 */
#include "registros_remessa.h"

#include "common/grid/display_format.h"

namespace zepra::remessa {
namespace {

const QString kEspaco = QStringLiteral(" ");
// Integration status given to every record here that has such a field; TClienteRoteirizador has
// none.
const QString kEnviado = QStringLiteral("E");

// The lists differ in their columns (the sent list has no NUMERO): a missing one reads null.
class Linha {
public:
    // Keeps references to the list and the format, so a Linha must not outlive the call that
    // created it.
    Linha(const db::Dataset& lista, size_t linha, const grid::FormatSettings& formato)
        : lista_(lista), linha_(linha), formato_(formato) {}

    // A negative column index becomes a null value here, which lets the same DaLinha read lists
    // with different columns.
    QVariant valor(const QString& campo) const {
        const int c = lista_.columnIndex(campo);
        return c < 0 ? QVariant() : lista_.value(linha_, c);
    }
    QString texto(const QString& campo) const { return TextoDoCampo(valor(campo), formato_); }
    double numero(const QString& campo) const { return NumeroDoCampo(valor(campo)); }
    // A text shorter than n comes back unchanged, without padding.
    QString inicio(const QString& campo, int n) const { return texto(campo).left(n); }
    // The mask sets the digits, while formato supplies the decimal separator.
    QString padrao(const QString& campo, const QString& mascara) const {
        return grid::formatFloat(mascara, numero(campo), formato_);
    }

private:
    const db::Dataset& lista_;
    size_t linha_;
    const grid::FormatSettings& formato_;
};

// Nine integer digits and six decimals, zero-filled: 12.5 becomes "000000012.500000" when the
// decimal separator is a point.
const QString kNoveSeis = QStringLiteral("000000000.000000");

} // namespace

// The order number is also the key, spaces included. Order 123 is stored as twelve spaces and
// "123", so a search in ListaRemessa with the bare "123" does not find it.
TPedidoRoteirizador TPedidoRoteirizador::DaLinha(const db::Dataset& lista, size_t linha,
                                                 const grid::FormatSettings& formato) {
    const Linha l(lista, linha, formato);
    TPedidoRoteirizador r;
    r.FIdCliente = PreencheEsquerda(l.texto(QStringLiteral("CODIGO_CLIENTE")), 15, kEspaco);
    r.FNumeroPedido = PreencheEsquerda(l.texto(QStringLiteral("SEQUENCIAL_PEDIDO")), 15, kEspaco);
    // An empty value becomes one space, so the flag still fills its position.
    r.FPedidoInativo = PreencheDireita(l.texto(QStringLiteral("PEDIDO_INATIVO")), 1, kEspaco);
    r.FPeso = l.padrao(QStringLiteral("TOTAL_PESO"), kNoveSeis);
    r.FVolume = l.padrao(QStringLiteral("TOTAL_QTDE"), kNoveSeis);
    r.FSituacaoPedido = l.texto(QStringLiteral("SITUACAO"));
    r.FSituacaoIntegracao = kEnviado;
    return r;
}

// Codes, postal code and phone numbers are padded on the left, names and places on the right. The
// widths are 15, 60, 50, 30, 20, 10, 20 and 20, or 225 characters together; changing one shifts
// whatever follows it in a fixed-width line.
TClienteRoteirizador TClienteRoteirizador::DaLinha(const db::Dataset& lista, size_t linha,
                                                   const grid::FormatSettings& formato) {
    const Linha l(lista, linha, formato);
    TClienteRoteirizador r;
    r.FId = PreencheEsquerda(l.texto(QStringLiteral("CODIGO_CLIENTE")), 15, kEspaco);
    r.FNome = PreencheDireita(l.texto(QStringLiteral("RAZAO_SOCIAL")), 60, kEspaco);
    r.FEndereco = PreencheDireita(l.texto(QStringLiteral("ENDERECO")), 50, kEspaco);
    r.FCidade = PreencheDireita(l.texto(QStringLiteral("CIDADE")), 30, kEspaco);
    r.FEstado = PreencheDireita(l.texto(QStringLiteral("ESTADO")), 20, kEspaco);
    r.FCep = PreencheEsquerda(l.texto(QStringLiteral("CEP")), 10, kEspaco);
    r.FTelefone = PreencheEsquerda(l.texto(QStringLiteral("TELEFONE")), 20, kEspaco);
    r.FFax = PreencheEsquerda(l.texto(QStringLiteral("FAX")), 20, kEspaco);
    return r;
}

// Number and client code are padded as in the Roteirizador record, so the key needs the same 15
// characters; the other texts stay as they are.
TPedidoRoadnet TPedidoRoadnet::DaLinha(const db::Dataset& lista, size_t linha,
                                       const grid::FormatSettings& formato) {
    const Linha l(lista, linha, formato);
    TPedidoRoadnet r;
    r.FNumeroPedido = PreencheEsquerda(l.texto(QStringLiteral("SEQUENCIAL_PEDIDO")), 15, kEspaco);
    r.FCodigoCliente = PreencheEsquerda(l.texto(QStringLiteral("CODIGO_CLIENTE")), 15, kEspaco);
    r.FCodigoRepresentante = l.texto(QStringLiteral("CODIGO_REPRESENTANTE"));
    // Read from REPRESENTANTE, whereas the Pedido file takes NOME_REPRESENTANTE from its own
    // query.
    r.FNomeRepresentante = l.texto(QStringLiteral("REPRESENTANTE"));
    // Weight has three decimals, quantity and value two: with a decimal point, 12.5 gives "12.500"
    // as weight and "12.50" as quantity.
    r.FPeso = l.padrao(QStringLiteral("TOTAL_PESO"), QStringLiteral("0.000"));
    r.FQuantidade = l.padrao(QStringLiteral("TOTAL_QTDE"), QStringLiteral("0.00"));
    r.FValor = l.padrao(QStringLiteral("VALOR_TOTAL"), QStringLiteral("0.00"));
    r.FDataEntrega = l.texto(QStringLiteral("DATA_ENTREGA"));
    r.FSituacaoPedido = l.texto(QStringLiteral("SITUACAO"));
    r.FSituacaoIntegracao = kEnviado;
    return r;
}

// Nothing is padded, so the key of order 123 is plain "123", unlike in the other order records.
TPedidoRastreador TPedidoRastreador::DaLinha(const db::Dataset& lista, size_t linha,
                                             const grid::FormatSettings& formato) {
    const Linha l(lista, linha, formato);
    TPedidoRastreador r;
    r.FDocumento = l.texto(QStringLiteral("SEQUENCIAL_PEDIDO"));
    r.FCNPJCliente = l.texto(QStringLiteral("CODIGO_CLIENTE"));
    r.FNome = l.inicio(QStringLiteral("NOME_FANTAZIA"), 50);
    // Taken as the raw value, not as text, so the date does not depend on the display format.
    const QVariant entrega = l.valor(QStringLiteral("DATA_ENTREGA"));
    // A value that is not a date leaves the field an invalid QDate. A date with a time loses the
    // time: 5 March 14:30 is kept as 5 March.
    if (grid::isDateLike(entrega))
        r.FDTPrevistaOperacao = entrega.typeId() == QMetaType::QDateTime
                                    ? entrega.toDateTime().date()
                                    : entrega.toDate();
    r.FPeso = l.numero(QStringLiteral("TOTAL_PESO"));
    r.FVolume = l.numero(QStringLiteral("TOTAL_QTDE"));
    r.FValor = l.numero(QStringLiteral("VALOR_TOTAL"));
    r.FTempoServico = l.numero(QStringLiteral("TEMPO_SERVICO"));
    r.FEndereco = l.inicio(QStringLiteral("ENDERECO"), 50);
    // The sent list lacks this column, so the number is read as null there.
    r.FNumero = l.texto(QStringLiteral("NUMERO"));
    r.FBairro = l.inicio(QStringLiteral("BAIRRO"), 30);
    r.FCidade = l.inicio(QStringLiteral("CIDADE"), 30);
    r.FEstadoUF = l.texto(QStringLiteral("UF"));
    r.FCEP = l.texto(QStringLiteral("CEP"));
    r.FSituacaoPedido = l.texto(QStringLiteral("SITUACAO"));
    r.FSituacaoIntegracao = kEnviado;
    return r;
}

// idEntrada comes from the caller and is stored as given; the row itself is not examined to tell a
// new client from a changed one.
TClienteRastreador TClienteRastreador::DaLinha(const db::Dataset& lista, size_t linha,
                                               const QString& idEntrada,
                                               const grid::FormatSettings& formato) {
    const Linha l(lista, linha, formato);
    TClienteRastreador r;
    r.FIDEntrada = idEntrada;
    r.FCNPJ = l.texto(QStringLiteral("CODIGO_CLIENTE"));
    // The client record uses RAZAO_SOCIAL, while the order record of the same layout uses
    // NOME_FANTAZIA, so the two names can differ for one client.
    r.FNome = l.inicio(QStringLiteral("RAZAO_SOCIAL"), 50);
    r.FEndereco = l.inicio(QStringLiteral("ENDERECO"), 50);
    r.FNumero = l.texto(QStringLiteral("NUMERO"));
    r.FBairro = l.inicio(QStringLiteral("BAIRRO"), 30);
    r.FCidade = l.inicio(QStringLiteral("CIDADE"), 30);
    r.FEstadoUF = l.texto(QStringLiteral("UF"));
    r.FCEP = l.texto(QStringLiteral("CEP"));
    r.FCodRegiao = l.texto(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"));
    // NOME here is the sales region's name, not the client's.
    r.FDescRegiao = l.inicio(QStringLiteral("NOME"), 30);
    r.FSituacaoIntegracao = kEnviado;
    return r;
}

} // namespace zepra::remessa
