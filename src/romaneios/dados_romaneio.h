#pragma once
// Everything the load sheet, the route picture and the map files show of one manifest: its
// header (company, dates, vehicle, driver, distance, toll, route polyline, depot), its orders
// and its stops in delivery order, and its load against the vehicle's capacity.
#include "carga_romaneio.h"
#include "polyline.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zepra::romaneios {

/// How the stops were put in delivery order.
enum class CriterioEntrega {
    SequenciaEntrega,     ///< the delivery sequence the server gave (loading order reversed)
    OrdemCarregamentoInvertida,  ///< loading order reversed: the last loaded is delivered first
    NumeroPedido,         ///< the routing system gave no order: by order number
};

struct PedidoRomaneio {
    long long pedido = 0;
    std::optional<int> ordemCarregamento;
    std::optional<int> sequenciaEntrega;
    QString notas;          ///< invoice numbers, "1501, 1502" (empty: none known)
    double pesoLiquido = 0, pesoBruto = 0, volumes = 0, valor = 0;
};

struct ParadaRomaneio {
    int numero = 0;          ///< 1.. in delivery order
    long long codigoCliente = 0;
    long long localEntrega = 0;  ///< 0: the client's own address
    QString cliente;         ///< corporate name
    QString fantasia;
    QString endereco;        ///< street, number and complement
    QString bairro, cidade, uf, cep;
    std::optional<PontoGeo> coordenada;  ///< the place's, else the client's; none when unknown
    std::vector<PedidoRomaneio> pedidos;  ///< in delivery order
    double pesoBruto = 0, volumes = 0, valor = 0;

    /// "Rua X, 10 - Bairro - CIDADE/UF - CEP 00000-000" (the parts that exist).
    QString EnderecoCompleto() const;
    QStringList NumerosPedidos() const;
    QStringList Notas() const;
};

struct DadosRomaneio {
    long long romaneio = 0;
    int empresa = 0;
    QString razaoSocialEmpresa, fantasiaEmpresa, cnpjEmpresa, cidadeEmpresa;
    QDateTime data;          ///< DATA (the manifest's creation)
    QDateTime dataSaida;     ///< DATA_SAIDA
    QString horaSaida;       ///< HORA_SAIDA text, empty when none
    QString placa, tipoVeiculo, modeloVeiculo;
    QString motorista;       ///< empty when the manifest names none
    std::optional<double> km, pedagio;
    QString polyline;        ///< as stored (may be empty)
    std::optional<PontoGeo> deposito;  ///< the company's coordinates (its client row), if known
    CriterioEntrega criterio = CriterioEntrega::NumeroPedido;
    std::vector<ParadaRomaneio> paradas;
    CargaRomaneio carga;
    double limiarAlerta = 95;

    /// The sentence that says how the stops were ordered.
    QString TextoCriterio() const;
    /// The decoded route polyline (empty and ok when the manifest has none).
    PolylineDecodificada Tracado() const;
    /// Stops whose coordinates are unknown.
    std::vector<const ParadaRomaneio*> ParadasSemCoordenada() const;
};

struct ResultadoDadosRomaneio {
    Desfecho desfecho;
    DadosRomaneio dados;
};

/// The manifest of the context's company, read in three statements (header, orders with their
/// totals, load). Refused when it is not the company's. Never throws.
ResultadoDadosRomaneio LeDadosRomaneio(const Contexto& ctx, long long romaneio,
                                       std::optional<double> limiarAlerta = std::nullopt);

/// A coordinate as the ERP stores it (text, "." or "," decimal); none when blank, not a number,
/// outside the globe or exactly 0,0.
std::optional<PontoGeo> Coordenada(const QVariant& latitude, const QVariant& longitude);

} // namespace zepra::romaneios
