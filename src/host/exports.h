#pragma once
// The entry points the host resolves by name (C linkage, no return value).
#include <libpq-fe.h>

extern "C" {
void DBSync(void* reservado1, PGconn* host, void* reservado2) noexcept;
void Ex_F_IntegracaoPedidosRoteirizacao(void* reservado, unsigned char modal, void* naoUsado) noexcept;
void LibExit() noexcept;

using DBSyncFn = void (*)(void*, PGconn*, void*);
using Ex_F_IntegracaoPedidosRoteirizacaoFn = void (*)(void*, unsigned char, void*);
using LibExitFn = void (*)();
}
