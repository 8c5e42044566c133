#pragma once
#include <QString>

namespace zepra::remessa {

/// What a remittance writer tells its caller besides the messages it showed the user.
struct ResultadoArquivo {
    /// Full path of the file (of the Pedido file for the Roadnet order writer); empty when the
    /// writer stopped before it chose a name.
    QString caminho;
    /// Roadnet order writer: full path of its Produto file (empty otherwise).
    QString caminhoItens;
    /// True only when every row was written and the file was closed without an error (and,
    /// outside a file set, renamed to its final name). Orders must be marked as sent only for
    /// complete files.
    bool completo = false;
    /// GeraArquivoRemessa: the user declined to overwrite an existing workbook (nothing written).
    bool sobrescritaRecusada = false;
    /// A file that failed: where its lines were kept (final name + ".parcial"), empty when
    /// nothing was written. `parcialItens` for the Roadnet Produto file.
    QString parcial;
    QString parcialItens;
};

} // namespace zepra::remessa
