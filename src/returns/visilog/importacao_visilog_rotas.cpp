#include "importacao_visilog_rotas.h"

#include "returns/planos.h"

#include <utility>

namespace zepra::returns::visilog {
namespace {

/// Room for the route code in a refusal row (DESCRICAO_INCONSISTENCIA holds 4,000 characters).
constexpr qsizetype kTamanhoCodigoRotaCitado = 200;

// the stored rows of this import (CLAUSULA_IN list 1), by order number
constexpr const char* SqlInconsistencias =
    "SELECT R.ID_INCONSISTENCIA, R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_PEDIDO,"
    "       SUBSTR(R.DESCRICAO_INCONSISTENCIA, 1, 250) AS DESCRICAO_INCONSISTENCIA, R.CODIGO_EMPRESA,"
    "       R.DATA_IMPORTACAO, R.PLACA, CAST(NULL AS integer) AS LINHA"
    "  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS R"
    " WHERE R.ID_INCONSISTENCIA IN (SELECT C.NUMERO FROM ZEPRA.CLAUSULA_IN C WHERE C.CHAVE = 1)"
    " ORDER BY R.SEQUENCIAL_PEDIDO";

} // namespace

retornos::PerfilImportacao PerfilVisilog() {
    retornos::PerfilImportacao p;
    p.nomeArquivo = NomeArquivoVisilog;
    p.confirmacao = retornos::Confirmacao::Parcial;
    p.regraPlaca = retornos::RegraPlaca::SemTracoNemEspacoSemAparar;
    // an unregistered plate keeps no vehicle code and counts, so the user sees its row
    p.veiculoNaoCadastradoConta = true;
    p.veiculoZeroComoNulo = true;
    p.testaVeiculo = false;
    p.gravaInconsistencias = true;
    p.inconsistenciaSemHora = true;
    p.ordemNoPedido = true;
    p.ajustaSequencia = false;
    p.tipoTransporte = QStringLiteral("TE");
    p.frete = QVariant();
    p.modalidadeZeroQuandoVazia = false;
    p.gravaPlacaVeiculo = true;
    p.buscaTransportadora = true;
    p.removeRomaneioSemPedido = true;
    return p;
}

retornos::PlanoImportacao PlanoVisilog(const std::vector<RotaVisilog>& rotas) {
    retornos::PlanoImportacao plano;
    plano.rotas.reserve(rotas.size());
    for (size_t k = 0; k < rotas.size(); ++k) {
        const RotaVisilog& rota = rotas[k];
        retornos::RotaPlano r;
        if (rota.ROT_PLACA.isEmpty()) {
            // the code is quoted whole only while the row's text can hold it
            r.recusa = MsgPlacaNaoCadastrada + (rota.ROT_CODROTA.size() > kTamanhoCodigoRotaCitado
                                                    ? rota.ROT_CODROTA.left(kTamanhoCodigoRotaCitado - 1) + QChar(0x2026)
                                                    : rota.ROT_CODROTA);
            plano.rotas.push_back(std::move(r));
            continue;
        }
        if (auto longa = retornos::RecusaPlacaLonga(rota.ROT_PLACA.size())) {
            r.placa = retornos::PlacaListavel(rota.ROT_PLACA);
            r.recusa = std::move(longa);
            plano.rotas.push_back(std::move(r));
            continue;
        }
        r.placa = rota.ROT_PLACA;
        plano.rotas.push_back(std::move(r));
        const long long n = static_cast<long long>(rota.ROT_LISTPED.size());
        for (const PedidoVisilog& pv : rota.ROT_LISTPED) {
            retornos::PedidoPlano p;
            p.rota = k;
            p.placa = rota.ROT_PLACA;
            p.placaInconsistencia = rota.ROT_PLACA;
            p.pedido = static_cast<double>(pv.PED_DOC);
            if (pv.PED_ROTA_SEQ < 1 || pv.PED_ROTA_SEQ > n)
                p.recusa = MsgSequenciaForaDaRota.arg(pv.PED_ROTA_SEQ).arg(n);
            else
                p.ordemCarregamento = static_cast<double>(n - pv.PED_ROTA_SEQ + 1);
            plano.pedidos.push_back(std::move(p));
            plano.rotasVisilog.push_back(pv.PED_ROTA);
        }
    }
    return plano;
}

TF_ImportacaoVisilogRotas::TF_ImportacaoVisilogRotas(const db::Connection& conn, UserInteraction& ui)
    : TImportacaoRotas(conn, ui, QStringLiteral("Importação de Rotas Visilog")) {}

double TF_ImportacaoVisilogRotas::processaRetorno(const QString& arquivoJSon, int codigo_empresa) {
    Inicia();
    retornos::PlanoImportacao plano;
    try {
        // text that is no JSON, or JSON that is no route list: the reason, and nothing written
        plano = PlanoVisilog(LeRotasVisilog(arquivoJSon.toUtf8().toStdString()));
    } catch (const std::exception& e) {
        return Falha(QString::fromUtf8(e.what()));
    }
    const double resultado = Importa(codigo_empresa, PerfilVisilog(), std::move(plano));
    // a check-only run stored nothing: its list stays the one in memory
    if (Resultado().situacao == retornos::Situacao::Inconsistente && !SomenteVerificar) ReabreInconsistencias();
    return resultado;
}

void TF_ImportacaoVisilogRotas::ReabreInconsistencias() {
    // the grid lists what is stored for this import, by order number
    try {
        qryInconsistencias.assign(conn_.query(SqlInconsistencias));
        if (qryInconsistencias.rowCount() > 0) qryInconsistencias.first();
    } catch (const std::exception& e) {
        ui_.message(MessageKind::Error, retornos::MsgFalhaImportacao + QString::fromUtf8(e.what()));
    }
}

} // namespace zepra::returns::visilog
