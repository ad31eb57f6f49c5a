// In-memory doubles of the platform interfaces, for core tests. Each double is deterministic and
// thread-safe; a test drives time and events by hand.
#pragma once

#include "plataforma/teste/ambiente_falso.hpp"
#include "plataforma/teste/area_de_transferencia_falsa.hpp"
#include "plataforma/teste/dialogo_falso.hpp"
#include "plataforma/teste/inicio_automatico_falso.hpp"
#include "plataforma/teste/injetor_gravado.hpp"
#include "plataforma/teste/janela_em_foco_falsa.hpp"
#include "plataforma/teste/midia_falsa.hpp"
