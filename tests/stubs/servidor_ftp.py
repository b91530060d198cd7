#!/usr/bin/python3
"""A loopback FTP server for the mailbox tests, on pyftpdlib.

It listens on a free port of 127.0.0.1 and prints "PUERTO <n>" once ready.
Each --usuario NOMBRE:CLAVE:CARPETA is a login whose root is CARPETA (a
customer's mailbox, a service's); a wrong password is answered 530, a
missing folder or file 550. --lista chooses the LIST form: "unix" (as ls -l)
or "rara", one nobody parses: each name sits at columns 40 to 69 of a line
of question marks. MLSD answers exactly the facts
type;size;modify;perm;unix.mode;unix.uid;unix.gid, with "cdir" and "pdir"
lines. The first --fallos-retr RETR (--fallos-stor STOR) are answered 451,
the first --cortar-retr RETR drop the connection, and with --negar-stor
every STOR is refused with 553. --acuse says what lands in a login's root
when X.EDI is stored in its folder UPLOAD: "dsn:TEXT" an X.DSN holding TEXT,
"mdn" an X.MDN. Every command is recorded, one line each (login, a tab, the
command; PASS without its argument), in --registro. It runs until it is
terminated.
"""
import argparse
import logging
import os
import socket
import stat
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer


def puerto_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Estado:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.retr = 0
        self.stor = 0
        self.cortes = 0

    def anotar(self, usuario, linea):
        with self.lock:
            with open(self.args.registro, "a", encoding="utf-8") as f:
                f.write("%s\t%s\n" % (usuario or "-", linea))

    def contar(self, campo, limite):
        with self.lock:
            n = getattr(self, campo)
            setattr(self, campo, n + 1)
            return n < limite


def hechos(ruta, tipo):
    st = os.stat(ruta)
    modificado = time.strftime("%Y%m%d%H%M%S", time.gmtime(st.st_mtime))
    return "type=%s;size=%d;modify=%s;perm=%s;unix.mode=%04o;unix.uid=%d;unix.gid=%d; " % (
        tipo, st.st_size, modificado, "radfw" if tipo == "file" else "elc",
        stat.S_IMODE(st.st_mode), st.st_uid, st.st_gid)


def manejador(estado):
    args = estado.args

    class Manejador(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            estado.anotar(self.username, "PASS" if cmd == "PASS" else line)
            return super().pre_process_command(line, cmd, arg)

        def ftp_LIST(self, path):
            if args.lista != "rara":
                return super().ftp_LIST(path)
            try:
                nombres = sorted(self.fs.listdir(path))
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            lineas = "".join("?" * 39 + n.ljust(30) + "\r\n" for n in nombres)
            self.push_dtp_data(lineas.encode("utf-8"), cmd="LIST")
            return path

        def ftp_MLSD(self, path):
            if not self.fs.isdir(path):
                self.respond("501 No such directory.")
                return None
            lineas = [hechos(path, "cdir") + ".", hechos(os.path.dirname(path) or path, "pdir") + ".."]
            for nombre in sorted(os.listdir(path)):
                ruta = os.path.join(path, nombre)
                lineas.append(hechos(ruta, "dir" if os.path.isdir(ruta) else "file") + nombre)
            self.push_dtp_data(("\r\n".join(lineas) + "\r\n").encode("utf-8"), cmd="MLSD")
            return path

        def ftp_RETR(self, file):
            if estado.contar("cortes", args.cortar_retr):
                self.close()
                return None
            if estado.contar("retr", args.fallos_retr):
                self.respond("451 Requested action aborted: local error in processing.")
                return None
            return super().ftp_RETR(file)

        def ftp_STOR(self, file, mode="w"):
            if args.negar_stor:
                self.respond("553 Requested action not taken: file name not allowed.")
                return None
            if estado.contar("stor", args.fallos_stor):
                self.respond("451 Requested action aborted: local error in processing.")
                return None
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            carpeta, nombre = os.path.split(file)
            base, extension = os.path.splitext(nombre)
            if not args.acuse or os.path.basename(carpeta) != "UPLOAD" or extension.upper() != ".EDI":
                return
            raiz = self.fs.root
            if args.acuse.startswith("dsn:"):
                with open(os.path.join(raiz, base + ".DSN"), "w", encoding="utf-8") as f:
                    f.write(args.acuse[4:])
            elif args.acuse == "mdn":
                with open(os.path.join(raiz, base + ".MDN"), "w", encoding="utf-8") as f:
                    f.write("MDN")

    return Manejador


def main():
    registro = logging.getLogger("pyftpdlib")
    registro.addHandler(logging.NullHandler())
    registro.setLevel(logging.CRITICAL)
    registro.propagate = False
    p = argparse.ArgumentParser()
    p.add_argument("--usuario", action="append", default=[])
    p.add_argument("--registro", required=True)
    p.add_argument("--lista", choices=["unix", "rara"], default="unix")
    p.add_argument("--fallos-retr", type=int, default=0)
    p.add_argument("--fallos-stor", type=int, default=0)
    p.add_argument("--cortar-retr", type=int, default=0)
    p.add_argument("--negar-stor", action="store_true")
    p.add_argument("--acuse", default="")
    args = p.parse_args()

    autorizador = DummyAuthorizer()
    for usuario in args.usuario:
        nombre, clave, carpeta = usuario.split(":", 2)
        autorizador.add_user(nombre, clave, carpeta, perm="elradfmwMT")
    Manejador = manejador(Estado(args))
    Manejador.authorizer = autorizador
    Manejador.passive_ports = None
    Manejador.banner = "Buzon de prueba"
    # A refused login is answered at once: the tests provoke them.
    Manejador.auth_failed_timeout = 0.1
    puerto = puerto_libre()
    servidor = ThreadedFTPServer(("127.0.0.1", puerto), Manejador)
    print("PUERTO %d" % puerto, flush=True)
    try:
        servidor.serve_forever()
    finally:
        servidor.close_all()


if __name__ == "__main__":
    sys.exit(main())
