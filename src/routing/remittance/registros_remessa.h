#pragma once
// Remittance records: generation copies every ticked row of the pending or sent list into
// one record per layout and kind, and collects them in an order list and a client list. The
// Roteirizador text files and the Visilog workbooks are written from these records alone;
// for the other layouts they carry the order numbers and statuses written back afterwards.
#include "texto_remessa.h"

#include "common/db/dataset.h"
#include "common/forms/configuracao_modulo.h"
#include "common/grid/format_settings.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace zepra::remessa {

/// Order record of layouts 1 and 3 (and of the Pathfind branch in general). Key: FNumeroPedido.
struct TPedidoRoteirizador {
    QString FIdCliente;           ///< CODIGO_CLIENTE, left-padded to 15
    QString FNumeroPedido;        ///< SEQUENCIAL_PEDIDO, left-padded to 15 (cut when longer)
    QString FPedidoInativo;       ///< PEDIDO_INATIVO, right-padded to 1
    QString FPeso;                ///< TOTAL_PESO, pattern "000000000.000000"
    QString FVolume;              ///< TOTAL_QTDE, pattern "000000000.000000"
    QString FSituacaoPedido;      ///< SITUACAO
    QString FSituacaoIntegracao;  ///< "E"

    /// The record of one list row (a missing column reads as null).
    static TPedidoRoteirizador DaLinha(
        const db::Dataset& lista, size_t linha,
        const grid::FormatSettings& formato = forms::FormatoModulo());
    const QString& Chave() const noexcept { return FNumeroPedido; }
};

/// Client record of layouts 1, 3 and 5. Key: FId.
struct TClienteRoteirizador {
    QString FId;        ///< CODIGO_CLIENTE, left-padded to 15
    QString FNome;      ///< RAZAO_SOCIAL, right-padded to 60
    QString FEndereco;  ///< ENDERECO, right-padded to 50
    QString FCidade;    ///< CIDADE, right-padded to 30
    QString FEstado;    ///< ESTADO (the state's name), right-padded to 20
    QString FCep;       ///< CEP, left-padded to 10
    QString FTelefone;  ///< TELEFONE, left-padded to 20
    QString FFax;       ///< FAX, left-padded to 20

    static TClienteRoteirizador DaLinha(
        const db::Dataset& lista, size_t linha,
        const grid::FormatSettings& formato = forms::FormatoModulo());
    const QString& Chave() const noexcept { return FId; }
};

/// Order record of layout 5 (only the number and the statuses are consumed). Key: FNumeroPedido.
struct TPedidoRoadnet {
    QString FNumeroPedido;        ///< SEQUENCIAL_PEDIDO, left-padded to 15
    QString FCodigoCliente;       ///< CODIGO_CLIENTE, left-padded to 15
    QString FCodigoRepresentante; ///< CODIGO_REPRESENTANTE
    QString FNomeRepresentante;   ///< REPRESENTANTE
    QString FPeso;                ///< TOTAL_PESO, pattern "0.000"
    QString FQuantidade;          ///< TOTAL_QTDE, pattern "0.00"
    QString FValor;               ///< VALOR_TOTAL, pattern "0.00"
    QString FDataEntrega;         ///< DATA_ENTREGA as text
    QString FSituacaoPedido;      ///< SITUACAO
    QString FSituacaoIntegracao;  ///< "E"

    static TPedidoRoadnet DaLinha(
        const db::Dataset& lista, size_t linha,
        const grid::FormatSettings& formato = forms::FormatoModulo());
    const QString& Chave() const noexcept { return FNumeroPedido; }
};

/// Order record of layout 2 (Visilog). Key: FDocumento. A date of 0 is an invalid QDate.
struct TPedidoRastreador {
    QString FDocumento;           ///< SEQUENCIAL_PEDIDO
    QString FCNPJCliente;         ///< CODIGO_CLIENTE (the client's code, not its tax number)
    QString FNome;                ///< first 50 characters of NOME_FANTAZIA
    QString FDTRegistro;
    QDate FDTPrevistaOperacao;    ///< DATA_ENTREGA; invalid (0) when null
    double FPeso = 0;             ///< TOTAL_PESO
    double FVolume = 0;           ///< TOTAL_QTDE
    double FValor = 0;            ///< VALOR_TOTAL
    double FTempoServico = 0;     ///< TEMPO_SERVICO
    double FInicioJanela = 0;
    double FFimJanela = 0;
    QString FEndereco;            ///< first 50 characters of ENDERECO
    QString FNumero;              ///< NUMERO
    QString FBairro;              ///< first 30 characters of BAIRRO
    QString FCidade;              ///< first 30 characters of CIDADE
    QString FEstadoUF;            ///< UF
    QString FCEP;                 ///< CEP
    QString FComplemento;
    QString FReferencia;
    double FLongitude = 0;
    double FLatitude = 0;
    QString FObs;
    QString FTipoTrans;
    QString FTipoOperacao;
    QString FSituacaoPedido;      ///< SITUACAO
    QString FSituacaoIntegracao;  ///< "E"

    static TPedidoRastreador DaLinha(
        const db::Dataset& lista, size_t linha,
        const grid::FormatSettings& formato = forms::FormatoModulo());
    const QString& Chave() const noexcept { return FDocumento; }
};

/// Client record of layout 2 (Visilog). Key: FCNPJ.
struct TClienteRastreador {
    QString FIDEntrada;           ///< "I" new to the routing system, "A" known with a change
    QString FCNPJ;                ///< CODIGO_CLIENTE
    QString FNome;                ///< first 50 characters of RAZAO_SOCIAL
    QString FEndereco;            ///< first 50 characters of ENDERECO
    QString FNumero;              ///< NUMERO
    QString FReferencia;
    QString FBairro;              ///< first 30 characters of BAIRRO
    QString FCidade;              ///< first 30 characters of CIDADE
    QString FEstadoUF;            ///< UF
    QString FCEP;                 ///< CEP
    QString FInterface;
    QString FComplemento;
    double FLatitude = 0;
    double FLongitude = 0;
    QString FTipoTransp;
    QString FDTRegistro;
    double FInicioJanela = 0;
    double FFimJanela = 0;
    double FTempoServico = 0;
    QString FCodSetor;
    QString FDescSetor;
    QString FCodSubSetor;
    QString FDescSubSetor;
    QString FCodRegiao;           ///< SEQUENCIAL_REGIAO_VENDA
    QString FDescRegiao;          ///< first 30 characters of NOME (the sales region's name)
    QString FObs;
    QString FEndereTransp;
    QString FNumTransp;
    QString FCepTransp;
    QString FBairroTransp;
    QString FCidadeTransp;
    QString FEstadoUFTransp;
    QString FComplemTransp;
    QString FNomeTransp;
    double FLatitudeTransp = 0;
    double FLongitudeTransp = 0;
    QString FSituacaoIntegracao;  ///< "E"

    static TClienteRastreador DaLinha(
        const db::Dataset& lista, size_t linha, const QString& idEntrada,
        const grid::FormatSettings& formato = forms::FormatoModulo());
    const QString& Chave() const noexcept { return FCNPJ; }
};

/// An order or client list of a generation: entries in insertion order, each a key text and
/// the record it owns. Keys compare without regard to case, as the ERP's string lists do.
template <class T>
class ListaRemessa {
public:
    /// Appends the record under its key (no test for duplicates); returns its index.
    size_t Adiciona(T registro) {
        QString chave = registro.Chave();
        return Adiciona(std::move(chave), std::move(registro));
    }
    size_t Adiciona(QString chave, T registro) {
        const QString dobrada = chave.toCaseFolded();
        if (!indice_.contains(dobrada)) indice_.insert(dobrada, itens_.size());  // first wins
        itens_.emplace_back(std::move(chave), std::move(registro));
        return itens_.size() - 1;
    }
    /// Index of the first entry with the key, or -1.
    long IndiceDe(const QString& chave) const {
        auto it = indice_.constFind(chave.toCaseFolded());
        return it == indice_.cend() ? -1 : static_cast<long>(it.value());
    }
    bool Contem(const QString& chave) const { return IndiceDe(chave) >= 0; }

    size_t size() const noexcept { return itens_.size(); }
    bool empty() const noexcept { return itens_.empty(); }
    const QString& Chave(size_t i) const { return itens_.at(i).first; }
    const T& operator[](size_t i) const { return itens_.at(i).second; }
    T& operator[](size_t i) { return itens_.at(i).second; }
    void Limpa() {
        itens_.clear();
        indice_.clear();
    }

    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<std::pair<QString, T>> itens_;
    QHash<QString, size_t> indice_;
};

} // namespace zepra::remessa
