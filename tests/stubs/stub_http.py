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
