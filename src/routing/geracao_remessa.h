#pragma once
// Generation of the remittance from the routing window ("&Gerar"): the ticked orders of the
// pending or the sent page become the files of the company's routing system, and the orders
// (and, for Visilog, the clients) are recorded as sent.
//
// Files and statuses agree: one generation per company at a time (a lock; a second one waits
// briefly, then is refused); the files are written under temporary names, the statuses are
// recorded in one transaction, and only then do the files take their final names. A file that
// fails stops the generation: nothing is recorded, the complete files are removed and the
// failed one keeps its lines under a ".parcial" name.
//
// Works on the window core it is given; the Qt window, the command line and the tests call
// the same object.
#include "integracao_pedidos_roteirizacao.h"

#include "common/trava_empresa.h"

#include "remittance/publicacao_arquivos.h"
#include "remittance/registros_remessa.h"
#include "remittance/resultado_arquivo.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <set>

namespace zepra::routing {

class InteracaoAdiada;

/// What a generation did, for callers that report it (the window shows nothing more).
struct ResultadoGeracao {
    /// Every file a writer named, in writing order.
    struct Arquivo {
        QString caminho;         ///< the final name
        bool completo = false;   ///< every line written
        bool publicado = false;  ///< it has its final name
        /// When not published: where its content is (lines of a failed file, or a complete
        /// file that kept its temporary name); empty when the file was removed.
        QString parcial;
    };
    /// A ticked order that did not go out, and why.
    struct PedidoRetido {
        long long pedido = 0;
        QString motivo;
    };
    std::vector<Arquivo> arquivos;
    /// Orders whose PEDIDO_INTEGRACAO row was written ("E" and the file name).
    long long pedidosMarcados = 0;
    /// Clients whose CLIENTE_INTEGRACAO row was written (Visilog).
    long long clientesMarcados = 0;
    /// Orders ticked when the button was pressed that were not recorded as sent, in order.
    std::vector<PedidoRetido> retidos;
    /// The text of the error that ended the click (empty for a silent stop or none).
    QString erro;
    /// The click ended early (a refusal, a declined question, a file that failed or an error).
    bool interrompida = false;
    /// The error was the database connection's: the same generation may get past it later.
    bool transitorio = false;
};

class TGeracaoRemessa {
public:
    static const QString MsgConfirmaPendentes;  ///< question of the pending page
    static const QString MsgConfirmaEnviados;   ///< question of the sent page
    static const QString MsgSucesso;            ///< "Arquivo gerado com sucesso!"
    static const QString MsgSemPedido;          ///< no ticked order (layouts 3 and 5)
    static const QString RotuloRegistrando;     ///< progress label while the statuses are written
    static const QString RotuloRenomeando;      ///< progress label while the files get their names

    explicit TGeracaoRemessa(TF_IntegracaoPedidosRoteirizacao& janela);

    /// Runs the batch SEFAZ client check over the pending list and releases it. Unset: the
    /// registry's check (TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz).
    std::function<void(TF_IntegracaoPedidosRoteirizacao&)> ConsultaSefaz;
    /// How long the generation waits for another generation of the same company to end.
    std::chrono::milliseconds EsperaTrava = TravaEmpresa::EsperaPadrao;

    /// The handler of "&Gerar": progress panel, SEFAZ check and generation on the pending
    /// page, regeneration on the sent page. Never throws: an error or a stop hides the panel
    /// and ends the click (its text kept in Resultado().erro).
    void B_GerarClick();

    /// Generation of the ticked pending orders (question, lock, layout branch, recording).
    void GeraRemessaPendentes();
    /// Regeneration of the ticked sent orders.
    void GeraRemessaEnviados();
    /// Fills CLAUSULA_IN list 1 with every ticked order of `query` (all its records, not only
    /// those a grid shows), in one statement; returns how many.
    int CarregaPedidosSelecionados(db::Dataset& query);
    /// Writes status "E" and the file name for every order of the list in one transaction
    /// (one statement), then refreshes the window's lists once, even after a failure.
    template <class T>
    void MarcaPedidosEnviados(const remessa::ListaRemessa<T>& lista, const QString& nomeArquivo);
    /// Writes status "E" and the workbook name for every Visilog client of the list.
    void MarcaClientesEnviados(const remessa::ListaRemessa<remessa::TClienteRastreador>& lista,
                               const QString& nomeArquivo);

    const ResultadoGeracao& Resultado() const noexcept { return resultado_; }
    /// How many times the window's lists were searched again by the last click.
    int Pesquisas() const noexcept { return pesquisas_; }

private:
    TF_IntegracaoPedidosRoteirizacao& janela_;
    ResultadoGeracao resultado_;
    int pesquisas_ = 0;
    bool listasAtualizadas_ = false;
    std::set<long long> enviados_;             ///< recorded as sent by this click
    std::map<long long, QString> motivos_;     ///< why a ticked order was left out
    QString motivoParada_;                     ///< why the click stopped without an error
    std::vector<long long> aRegistrar_;        ///< written in the open transaction

    enum class Pagina { Pendentes, Enviados };
    void Gera(Pagina pagina);
    void GeraRoteirizador(Pagina pagina);
    void GeraVisilog(Pagina pagina);
    void GeraArquivosTexto(Pagina pagina, bool roadnet);
    db::Dataset& Lista(Pagina pagina);
    const grid::Grid& Grade(Pagina pagina);
    std::vector<size_t> LinhasMarcadas(Pagina pagina);
    static std::vector<long long> PedidosMarcados(const db::Dataset& lista);
    void AnotaOcultos(Pagina pagina, const std::vector<size_t>& visiveis);
    void DescartaJaEnviados();
    int Empresa() const;
    void Registra(const remessa::ResultadoArquivo& arquivo);
    void Pesquisa();
    void PesquisaAposFalha() noexcept;
    void Para(const QString& motivo);
    /// Records the statuses (`grava`) in one transaction, then gives the files their names
    /// and shows the writers' held-back messages.
    void Conclui(remessa::ConjuntoArquivos& arquivos, const std::function<void()>& grava,
                 InteracaoAdiada& mensagens);
    template <class T>
    void GravaPedidos(const remessa::ListaRemessa<T>& lista, const QString& nomeArquivo);
    void GravaClientes(const remessa::ListaRemessa<remessa::TClienteRastreador>& lista,
                       const QString& nomeArquivo);
    void ApuraRetidos(const std::vector<long long>& marcados);
};

} // namespace zepra::routing
