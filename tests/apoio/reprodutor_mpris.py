#!/usr/bin/python3
"""A stand-in media player for the tests: an MPRIS player on the session bus whose playback state the test
sets and whose calls it reads back.

    reprodutor_mpris.py NAME [Playing|Paused|Stopped]

owns org.mpris.MediaPlayer2.NAME and serves /org/mpris/MediaPlayer2 with org.mpris.MediaPlayer2.Player
(Play, Pause, PlayPause, Stop, the PlaybackStatus property). The test's own interface app.vozelo.Teste on
the same path: Definir(s) sets the state, Chamadas() -> as lists the Player methods called so far,
Travar(b) makes the player stop answering (a hung player). Runs until killed.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PLAYER = "org.mpris.MediaPlayer2.Player"
RAIZ = "org.mpris.MediaPlayer2"
PROPS = "org.freedesktop.DBus.Properties"
TESTE = "app.vozelo.Teste"


class Reprodutor(dbus.service.Object):
    def __init__(self, bus, estado):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.estado = estado
        self.chamadas = []
        self.travado = False
        self.penduradas = []  # replies held back while hung

    def _mudar(self, estado):
        self.estado = estado
        self.PropertiesChanged(PLAYER, {"PlaybackStatus": estado}, [])

    def _responder(self, nome, ok, acao=None):
        self.chamadas.append(nome)
        if self.travado:
            self.penduradas.append(ok)
            return
        if acao:
            acao()
        ok()

    @dbus.service.method(PLAYER, async_callbacks=("ok", "erro"))
    def Play(self, ok, erro):
        self._responder("Play", ok, lambda: self._mudar("Playing"))

    @dbus.service.method(PLAYER, async_callbacks=("ok", "erro"))
    def Pause(self, ok, erro):
        self._responder("Pause", ok, lambda: self._mudar("Paused"))

    @dbus.service.method(PLAYER, async_callbacks=("ok", "erro"))
    def PlayPause(self, ok, erro):
        self._responder("PlayPause", ok,
                        lambda: self._mudar("Paused" if self.estado == "Playing" else "Playing"))

    @dbus.service.method(PLAYER, async_callbacks=("ok", "erro"))
    def Stop(self, ok, erro):
        self._responder("Stop", ok, lambda: self._mudar("Stopped"))

    def _propriedades(self, interface):
        if interface == PLAYER:
            return {"PlaybackStatus": self.estado, "CanPlay": True, "CanPause": True, "CanControl": True}
        if interface == RAIZ:
            return {"Identity": "Reprodutor de teste", "CanQuit": False, "CanRaise": False}
        return {}

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v", async_callbacks=("ok", "erro"))
    def Get(self, interface, nome, ok, erro):
        if self.travado:
            self.penduradas.append(lambda: ok(self._propriedades(interface)[nome]))
            return
        props = self._propriedades(interface)
        if nome not in props:
            erro(dbus.exceptions.DBusException("sem a propriedade " + nome,
                                               name="org.freedesktop.DBus.Error.InvalidArgs"))
            return
        ok(props[nome])

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self._propriedades(interface)

    @dbus.service.signal(PROPS, signature="sa{sv}as")
    def PropertiesChanged(self, interface, mudadas, invalidadas):
        pass

    @dbus.service.method(TESTE, in_signature="s")
    def Definir(self, estado):
        self._mudar(estado)

    @dbus.service.method(TESTE, out_signature="as")
    def Chamadas(self):
        return self.chamadas

    @dbus.service.method(TESTE, in_signature="b")
    def Travar(self, travar):
        self.travado = bool(travar)


def main():
    nome = sys.argv[1]
    estado = sys.argv[2] if len(sys.argv) > 2 else "Stopped"
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    reprodutor = Reprodutor(bus, estado)
    dono = dbus.service.BusName(RAIZ + "." + nome, bus, do_not_queue=True)
    laco = GLib.MainLoop()
    laco.run()
    del dono, reprodutor


if __name__ == "__main__":
    main()
