#pragma once
// The importer core shared by every route return: what a routing system planned (routes with
// their orders, already parsed) becomes a return record, one load manifest per route and the
// routed orders linked to their manifests, or a list of inconsistencies.
//
// Shape: parse → check → write. The format's parser and a small builder turn the file (or the
// web answer) into a PlanoImportacao; ImportadorRetorno::Importa then runs every check and
// every write set-based, a handful of statements whatever the number of orders, inside one
// transaction (or, inside a caller's transaction, one savepoint):
//
//   1. one import per company at a time (TravaEmpresa, OperacaoExclusiva::ImportacaoRetorno:
//      another session's import makes this one wait a little, then refuses it); a second
//      import of the same file bytes for the company is refused (the earlier return named)
//      before anything is written;
//   2. the return record, the manifest numbers, the vehicles of the routes' plates and the
//      state of every order are read or written in one statement each (the file's bytes go on
//      the return record at the end, only when the import is kept);
//   3. every order line gets the first test it fails, in the order pedidoNaoEhEmpresaCorrente,
//      pedidoTemRomaneio, pedidoCancelado, vehicle of its manifest, monitoring route id — an
//      order named twice in the file is "already on a manifest" the second time when the first
//      line was accepted;
//   4. manifests, toll expenses, return-order rows, order links, coordinates, inconsistency
//      rows and the delivery sequence are written set-based;
//   5. all-or-nothing imports roll back when any inconsistency was found; partial imports
//      commit what was accepted. A check-only run (OpcoesImportacao::somenteVerificar) takes
//      exactly the same path and rolls back at the end.
//
// The messages the user sees belong to the windows (TImportacaoRotas and its heirs); the core
// only reports what happened (ResultadoImportacao) and never shows anything.
//
// Who uses it: the Pathfind and Roadnet file imports (PerfilPathfind, PerfilRoadnet); the
// Visilog route list (a profile with Confirmacao::Parcial, stored inconsistency rows,
// removal of manifests left without orders, no vehicle test); the route retrieval of the
// monitoring platform (one route per call, or its building blocks CodigosVeiculos and
// EstadosPedidos with ResultadoImportacao::pedidos telling each order's outcome).
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <unordered_map>
#include <vector>

namespace zepra::retornos {

/// How a route's plate is compared with ZEPRA_FRO.EQUIPAMENTO.NUMERO_PLACA (active vehicles).
enum class RegraPlaca {
    TracoComoEspaco,           ///< REPLACE(TRIM(x),'-',' ') on both sides (Pathfind, Ravex)
    SemTracoNemEspaco,         ///< REPLACE(REPLACE(TRIM(x),'-',''),' ','') (Roadnet)
    SemTracoNemEspacoSemAparar ///< REPLACE(REPLACE(x,'-',''),' ','') (Visilog)
};

/// What happens to the accepted orders when other orders failed.
enum class Confirmacao {
    TudoOuNada,  ///< any inconsistency rolls the whole import back (Pathfind, Roadnet)
    Parcial,     ///< the accepted orders are committed whatever failed (Visilog)
};

/// The decisions in which the importers differ. The defaults are Pathfind's.
struct PerfilImportacao {
    // ---- return record ----
    QString nomeArquivo;                ///< NOME_ARQUIVO (the file name without its folder)
    std::optional<QByteArray> arquivo;  ///< ARQUIVO, stored with the record; its SHA-256 refuses a second import of the same bytes
    Confirmacao confirmacao = Confirmacao::TudoOuNada;

    // ---- vehicle ----
    RegraPlaca regraPlaca = RegraPlaca::TracoComoEspaco;
    bool veiculoNaoCadastradoConta = true;  ///< the "Veículo não cadastrado." row counts as an inconsistency
    bool veiculoZeroComoNulo = true;        ///< an unregistered plate leaves CODIGO_VEICULO null (else 0)
    bool testaVeiculo = true;               ///< an order fails (without a row) when its manifest has no vehicle

    // ---- inconsistency rows ----
    bool gravaInconsistencias = false;  ///< stored in RETORNO_ROTEIRIZADOR_INCONSIS (else only listed)
    bool inconsistenciaSemHora = false; ///< their DATA_IMPORTACAO is the server date without time

    // ---- orders ----
    bool ordemNoPedido = false;      ///< PEDIDO.ORDEM_CARREGAMENTO set from the line
    bool rotaMonitoramento = false;  ///< PEDIDO.ROTA_MONITORAMENTO_ID/CODIGO/POI set from the line
    bool atualizaCoordenadas = false;///< coordinates of the order's client or delivery place, when the company's ATUALIZAR_COORDENADAS_CLIENTE is 1
    bool ajustaSequencia = true;     ///< PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS for every manifest

    // ---- manifests ----
    QString tipoTransporte = QStringLiteral("PR");
    QVariant frete = QStringLiteral("E");  ///< FRETE (null: left empty)
    bool modalidadeZeroQuandoVazia = true; ///< CODIGO_MODALIDADE_FRETE "0" when FRETE_PADRAO is empty (else stays empty)
    bool gravaPlacaVeiculo = false;        ///< PLACA_VEICULO = the route's plate
    bool buscaTransportadora = false;      ///< SEQUENCIAL_TRANSPORTADORA: the carrier with the document of the vehicle's owner
    bool romaneioComRetorno = false;       ///< ROMANEIO.ID_RETORNO_ROTEIRIZADOR = the new return
    bool removeRomaneioSemPedido = false;  ///< a manifest that ends without an accepted order is deleted

    // ---- toll ----
    /// Expense type of the toll (ID_TIPO_DESPESA_PEDAGIO); a route with a toll above 0 and a
    /// registered vehicle gets its fleet expense when this is above 0.
    QVariant idTipoDespesaPedagio;
};

/// The Pathfind import's profile.
PerfilImportacao PerfilPathfind(const QString& nomeArquivo, const QByteArray& arquivo,
                                const QVariant& idTipoDespesaPedagio, bool monitoramento);
/// The Roadnet import's profile.
PerfilImportacao PerfilRoadnet(const QString& nomeArquivo, const QByteArray& arquivo);

/// One route: a manifest to create.
struct RotaPlano {
    int linha = 0;             ///< line of the file that opened it (0: none)
    QString placa;             ///< plate as the routing system wrote it
    double distancia = 0;      ///< KM_FINAL
    std::optional<double> pedagio;  ///< VALOR_PEDAGIO (none: left empty)
    double entregas = 0;       ///< deliveries (toll expense)
    std::optional<QString> polyline;  ///< POLYLINE_ROTEIRIZADOR
    /// A route refused as a whole: its manifest number is drawn but no manifest is created;
    /// this text becomes its inconsistency row (order 0) and counts; its orders are not tested.
    std::optional<QString> recusa;
    QVariant idIntegracaoRavex;  ///< ROMANEIO.ID_INTEGRACAO_RAVEX (null: left empty)
};

/// One routed order line. Kept small: an import holds one per line of the file.
struct PedidoPlano {
    int linha = 0;         ///< line of the file (0: none)
    /// The monitoring route id differs from the file's: the order fails after the vehicle test,
    /// without a row of its own.
    bool rotaMonitoramentoDiferente = false;
    size_t rota = 0;       ///< index into PlanoImportacao::rotas
    QString placa;         ///< RETORNO_ROTEIRIZADOR_PEDIDO.PLACA
    QString placaInconsistencia;  ///< PLACA of the order's inconsistency row
    double pedido = 0;     ///< SEQUENCIAL_PEDIDO as read (a fraction matches no order)
    double ordemCarregamento = 0;
    /// A line refused by its format's own rule (after the three order tests): this text
    /// becomes its inconsistency row and it counts.
    std::optional<QString> recusa;
};

/// What a Pathfind order line carries besides the order: the delivery's coordinates and the
/// trip-monitoring ids.
struct DetalhePedido {
    std::optional<double> codigoCliente;  ///< client of the line (coordinates)
    QString latitude, longitude;          ///< coordinates as written
    QString rotaCodigo, rotaId, poi;      ///< monitoring ids (PerfilImportacao::rotaMonitoramento)
};

/// What the routing system planned, in the order it wrote it; orders of a route follow it.
struct PlanoImportacao {
    std::vector<RotaPlano> rotas;
    std::vector<PedidoPlano> pedidos;
    /// One per order when the format carries them (Pathfind), else empty.
    std::vector<DetalhePedido> detalhes;
    /// RETORNO_ROTEIRIZADOR_PEDIDO.CODIGO_ROTA_VISILOG, one per order (Visilog), else empty.
    std::vector<long long> rotasVisilog;
};

/// Why an order line was not linked.
enum class MotivoPedido {
    Aceito,
    Empresa,            ///< "O pedido não é da empresa selecionada."
    Romaneio,           ///< "O pedido já está vinculado ao romaneio N."
    Cancelado,          ///< "O pedido está cancelado ou reprovado."
    Veiculo,            ///< its manifest has no vehicle (no row of its own)
    RotaMonitoramento,  ///< another monitoring route id (no row of its own)
    RotaRecusada,       ///< its route was refused as a whole (not tested)
    Recusado,           ///< PedidoPlano::recusa (its own row)
    Coordenada,         ///< coordinates that are numbers but no place on Earth, when they would be stored (its own row)
};

struct ResultadoPedido {
    MotivoPedido motivo = MotivoPedido::Aceito;
    long long romaneio = 0;          ///< the manifest number of its route
    long long romaneioAnterior = 0;  ///< Romaneio: the manifest it is already on
};

/// An inconsistency row (stored or only listed, by profile).
struct Inconsistencia {
    long long id = 0;        ///< ID_INCONSISTENCIA (from its sequence)
    long long romaneio = 0;  ///< SEQUENCIAL_ROMANEIO (the route's manifest number)
    double pedido = 0;       ///< SEQUENCIAL_PEDIDO, 0 for a route's row
    QString descricao;       ///< DESCRICAO_INCONSISTENCIA
    QString placa;           ///< PLACA
    QDateTime dataImportacao;
    int linha = 0;           ///< line of the file it came from (0: none)
};

/// A manifest as written, with its orders in loading order (OpcoesImportacao::detalhaRomaneios).
struct RomaneioCriado {
    long long numero = 0;
    QString placa;           ///< the route's plate as written
    int codigoVeiculo = 0;   ///< 0: plate not registered
    double distancia = 0;
    QVariant pedagio;
    struct Pedido {
        long long pedido = 0;
        QVariant ordemCarregamento;
        QVariant sequenciaEntrega;
    };
    std::vector<Pedido> pedidos;
};

enum class Situacao {
    Importado,      ///< written and committed
    Verificado,     ///< check-only run without inconsistency: it would import; nothing written
    Inconsistente,  ///< inconsistencies (all-or-nothing: nothing stored; partial: see gravado)
    Recusado,       ///< refused before the checks (file already imported; file-level refusals of the windows)
    Falha,          ///< an error ended it; nothing stored
};

struct ResultadoImportacao {
    Situacao situacao = Situacao::Falha;
    /// The importer result the dispatcher relies on: the new return id, 0 (show the window) or
    /// -1 (failed or refused, the user was told). A check-only run never gives an id.
    double resultado = -1;
    long long idRetorno = 0;      ///< the return record (rolled back unless gravado)
    bool gravado = false;         ///< the writes were committed
    QDateTime dataImportacao;
    int pedidosAceitos = 0;
    int contador = 0;             ///< inconsistencies counted
    std::vector<ResultadoPedido> pedidos;        ///< one per PlanoImportacao::pedidos
    std::vector<long long> numerosRomaneios;     ///< one per PlanoImportacao::rotas
    std::vector<Inconsistencia> inconsistencias; ///< route by route: vehicle, toll, then its orders
    std::vector<RomaneioCriado> romaneios;
    bool rotaMonitoramentoDiferente = false;     ///< an order failed the monitoring route id test
    QString mensagem;             ///< the refusal's or the error's text
    long long retornoAnterior = 0;    ///< Recusado for a repeated file: the earlier return
    QDateTime dataRetornoAnterior;
};

struct OpcoesImportacao {
    bool somenteVerificar = false;  ///< same path, rolled back at the end
    bool detalhaRomaneios = false;  ///< read the manifests back into ResultadoImportacao::romaneios
    /// Told while the import waits for another session's import of the company (may be null).
    UserInteraction* interacao = nullptr;
};

/// State of an order at the start of an import (EstadosPedidos).
struct EstadoPedido {
    long long romaneio = 0;       ///< manifest it is on (0: none)
    bool cancelado = false;       ///< SITUACAO 'C' or 'R'
    long long localEntrega = 0;   ///< SEQUENCIAL_LOCAL_ENTREGA (0: none)
    long long cliente = 0;        ///< NVL(CODIGO_CLIENTE_REMESSA, CODIGO_CLIENTE)
};

/// "OPERAÇÃO NÃO PERMITIDA! ... retorno N importado em dd/mm/yyyy hh:mm:ss ..." (%1 id, %2 date).
extern const QString MsgArquivoJaImportado;
/// Message of a failed order test, as stored on its row (empty for tests without a row).
QString MensagemPedido(MotivoPedido motivo, long long romaneio);
/// The row of coordinates that are two numbers but no place on Earth (latitude beyond ±90,
/// longitude beyond ±180); nothing for coordinates that can be stored, or that are no numbers
/// (those are never stored).
std::optional<QString> MensagemCoordenadas(const DetalhePedido& detalhe);
/// "Veículo não cadastrado."
extern const QString MsgVeiculoNaoCadastrado;

class ImportadorRetorno {
public:
    ImportadorRetorno(const db::Connection& conn, int empresa, PerfilImportacao perfil);

    /// The whole import of the plan (see the top of this file). Never throws: an error rolls
    /// back and gives Situacao::Falha with the error's text; the company's import lock held
    /// by another session gives Situacao::Recusado with the lock's message. The profile's file
    /// bytes are let go once the return record holds them: an importer imports one file.
    ResultadoImportacao Importa(const PlanoImportacao& plano, const OpcoesImportacao& opcoes = {});

    // ---- building blocks, one statement each ----
    /// CODIGO_EQUIPAMENTO of the active vehicle of each plate by the profile's rule (the lowest
    /// code when several match); 0 when none or the plate is empty.
    std::vector<int> CodigosVeiculos(const std::vector<QString>& placas) const;
    /// The orders of the company among `pedidos` (whole numbers only) with their manifest,
    /// cancellation, delivery place and client; the orders are locked until the transaction ends.
    std::unordered_map<long long, EstadoPedido> EstadosPedidos(const std::vector<double>& pedidos) const;

    const PerfilImportacao& Perfil() const noexcept { return perfil_; }

private:
    const db::Connection& conn_;
    int empresa_;
    PerfilImportacao perfil_;

    struct Execucao;
    void Executa(Execucao& e);
    void LancaPedagios(Execucao& e);
    void AtualizaCoordenadas(Execucao& e);
    void RegistraInconsistencias(Execucao& e);
    void LeRomaneios(Execucao& e);
};

} // namespace zepra::retornos
