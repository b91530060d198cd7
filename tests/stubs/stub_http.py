"""What the loopback HTTP stubs share: a request handler that answers a
text body with its length and keeps quiet, and a threaded server."""
import http.server


class ManejadorStub(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    tipo_contenido = "text/xml; charset=utf-8"

    def log_message(self, *args):
        pass

    def responder(self, estado, cuerpo, tipo=None):
        datos = cuerpo.encode("utf-8")
        self.send_response(estado)
        self.send_header("Content-Type", tipo or self.tipo_contenido)
        self.send_header("Content-Length", str(len(datos)))
        self.end_headers()
        self.wfile.write(datos)


class ServidorHilos(http.server.ThreadingHTTPServer):
    daemon_threads = True


def registrar_peticion(servidor, carpeta, registro):
    """Records one request as peticion-<n>.json in carpeta; answers n."""
    import json
    import os
    with servidor.lock:
        servidor.cuenta += 1
        n = servidor.cuenta
    with open(os.path.join(carpeta, "peticion-%d.json" % n), "w", encoding="utf-8") as f:
        json.dump(registro, f, ensure_ascii=False)
    return n


def siguiente_del_guion(servidor, carpeta):
    """The next item of the list in carpeta/guion.json (read at each request;
    a new list starts from its first item, the last item repeats); None
    without a list."""
    import json
    import os
    texto = ""
    try:
        with open(os.path.join(carpeta, "guion.json"), encoding="utf-8") as f:
            texto = f.read()
    except OSError:
        pass
    with servidor.lock:
        if texto != servidor.guion:
            servidor.guion, servidor.indice = texto, 0
        servidor.indice += 1
        indice = servidor.indice
    try:
        guion = json.loads(texto) if texto else []
    except ValueError:
        guion = []
    return guion[min(indice, len(guion)) - 1] if guion else None


def servir(servidor, certificado, clave_privada):
    """Serves over TLS 1.2 or later with the certificate, after printing
    "PUERTO <n>"; keeps the request count and the script's place."""
    import ssl
    import threading
    servidor.lock = threading.Lock()
    servidor.cuenta = 0
    servidor.guion, servidor.indice = "", 0
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(certificado, clave_privada)
    servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()
