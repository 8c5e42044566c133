#pragma once
// Installation settings of the manifest views, section [Romaneios] of zepra.ini:
//   alerta_capacidade           use of the capacity (%) above which a manifest is flagged amber
//                               (default 95; above 100 % it is red whatever this says)
//   alerta_capacidade_empresa_N the same for company N only
#include <QString>

namespace zepra::romaneios {

inline constexpr char SecaoRomaneios[] = "Romaneios";
inline constexpr double AlertaCapacidadePadrao = 95;

/// The alert threshold of the company from the file (a missing file, section or key gives the
/// default). A value that is not a number between 1 and 100 throws std::runtime_error naming
/// the file, the section and the key.
double LimiarAlertaCapacidade(const QString& caminhoIni, int empresa);

/// The same from the installation's file (ZEPRA_INI, else zepra.ini beside the host).
double LimiarAlertaCapacidadeInstalacao(int empresa);

} // namespace zepra::romaneios
