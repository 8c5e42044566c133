#pragma once
// Generation of the remittance from the routing window ("&Gerar"): the ticked orders of the
// pending or the sent page become the files of the company's routing system, and the orders
// (and, for Visilog, the clients) whose files were written completely are recorded as sent.
// Works on the window core it is given; the Qt window, the command line and the tests call
// the same object.
#include "integracao_pedidos_roteirizacao.h"

#include "remittance/registros_remessa.h"
#include "remittance/resultado_arquivo.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zepra::routing {

/// What a generation did, for callers that report it (the window shows nothing more).
struct ResultadoGeracao {
    /// Every file a writer named, in writing order, with whether it was written completely.
    struct Arquivo {
        QString caminho;
        bool completo = false;
    };
    std::vector<Arquivo> arquivos;
    /// Orders whose PEDIDO_INTEGRACAO row was written ("E" and the file name).
    long long pedidosMarcados = 0;
    /// Clients whose CLIENTE_INTEGRACAO row was written (Visilog).
    long long clientesMarcados = 0;
    /// The text of the error that ended the click (empty for a silent stop or none).
    QString erro;
    /// The click ended early (a refusal, a declined question or an error).
    bool interrompida = false;
};

class TGeracaoRemessa {
public:
    static const QString MsgConfirmaPendentes;  ///< question of the pending page
    static const QString MsgConfirmaEnviados;   ///< question of the sent page
    static const QString MsgSucesso;            ///< "Arquivo gerado com sucesso!"
    static const QString MsgSemPedido;          ///< no ticked order (layouts 3 and 5)
    static const QString MsgRavexIndisponivel;  ///< layout 4 in this build

    explicit TGeracaoRemessa(TF_IntegracaoPedidosRoteirizacao& janela);

    /// Runs the batch SEFAZ client check over the pending list and releases it. Unset: the
    /// registry's check (TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz).
    std::function<void(TF_IntegracaoPedidosRoteirizacao&)> ConsultaSefaz;

    /// The handler of "&Gerar": progress panel, SEFAZ check and generation on the pending
    /// page, regeneration on the sent page. Never throws: an error or a stop hides the panel
    /// and ends the click (its text kept in Resultado().erro).
    void B_GerarClick();

    /// Generation of the ticked pending orders (question, layout branch, marking).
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

    enum class Pagina { Pendentes, Enviados };
    void Gera(Pagina pagina);
    void GeraRoteirizador(Pagina pagina);
    void GeraVisilog(Pagina pagina);
    void GeraArquivosTexto(Pagina pagina, bool roadnet);
    db::Dataset& Lista(Pagina pagina);
    const grid::Grid& Grade(Pagina pagina);
    std::vector<size_t> LinhasMarcadas(Pagina pagina);
    int Empresa() const;
    void Registra(const remessa::ResultadoArquivo& arquivo);
    void Pesquisa();
    void GravaPedidos(const QString& lista, const QString& nomeArquivo);
};

} // namespace zepra::routing
