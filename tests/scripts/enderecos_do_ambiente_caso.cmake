# cmake -P, one case of enderecos_do_ambiente_teste.cmake: the check with the -D values it was given.
include("${MODULO}")
vozelo_conferir_enderecos_do_ambiente()
