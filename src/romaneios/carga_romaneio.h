#pragma once
// A manifest's load against its vehicle's capacity: orders, stops, weights, volumes, cubic
// volume, value, distance, toll, and the use of the capacity in kg and m³, for every manifest
// of a route return (one set-based statement per return) or for one manifest.
#include "operacao.h"

#include <QString>

#include <optional>
#include <vector>

namespace zepra::romaneios {

/// Where a manifest stands against its capacity.
enum class NivelCapacidade {
    SemCapacidade,  ///< the vehicle gives no capacity (or there is no vehicle)
    Normal,
    Alerta,         ///< above the installation's alert threshold (amber)
    Excedida,       ///< above 100 % (red)
};

struct CargaRomaneio {
    long long romaneio = 0;
    long long codigoVeiculo = 0;   ///< 0: no vehicle
    QString placa;
    QString tipoVeiculo;           ///< the fleet type's description
    long long pedidos = 0;
    long long entregas = 0;        ///< distinct delivery places (the client's address when none)
    double pesoLiquido = 0;        ///< kg, the order lists' weight
    double pesoBruto = 0;          ///< kg: the weight scaled by each product's gross/net ratio
    double volumes = 0;
    std::optional<double> cubagem; ///< m³ of the items whose products give it
    long long itensSemCubagem = 0; ///< items whose product gives no m³
    double valor = 0;
    std::optional<double> km;
    std::optional<double> pedagio;
    std::optional<double> capacidadeKg;  ///< the vehicle's, else its fleet type's
    std::optional<double> capacidadeM3;

    /// Gross weight in % of the kg capacity (none without a capacity).
    std::optional<double> usoPeso() const;
    /// Cubic volume in % of the m³ capacity (none without either).
    std::optional<double> usoCubagem() const;
    /// The larger of the two uses.
    std::optional<double> uso() const;
    NivelCapacidade nivel(double limiarAlerta) const;
};

struct ConsultaCarga {
    long long retorno = 0;   ///< every manifest of this route return…
    long long romaneio = 0;  ///< …or this one manifest (when retorno is 0)
    /// Alert threshold in %; none reads the installation's (see LimiarAlertaCapacidade).
    std::optional<double> limiarAlerta;
};

struct ResultadoCarga {
    Desfecho desfecho;
    double limiarAlerta = 95;
    std::vector<CargaRomaneio> romaneios;  ///< by manifest number
};

/// The loads of the manifests asked for, for the context's company. Refused (nothing read)
/// when the return or the manifest is not the company's, or the threshold setting is
/// malformed. Never throws.
ResultadoCarga CalculaCarga(const Contexto& ctx, const ConsultaCarga& consulta);

/// One line per manifest above the alert threshold, the worst first, for an import summary or
/// the command line: "Romaneio 54 (RCF1A23): 114,6 % da capacidade — 515,65 kg de 450 kg."
std::vector<QString> AvisosCapacidade(const std::vector<CargaRomaneio>& cargas, double limiarAlerta);

/// Texts of a level as the user reads them ("acima da capacidade", "acima do alerta"…).
QString TextoNivel(NivelCapacidade nivel);

} // namespace zepra::romaneios
