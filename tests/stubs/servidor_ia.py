#!/usr/bin/python3
"""A loopback peer of the language-model service's REST interface and of the
geocoder the assistant's maps use.

It listens over plain HTTP on a free port of 127.0.0.1 and prints
"PUERTO <n>" once ready. Every request is recorded as peticion-<n>.json in
--carpeta: "metodo", "ruta" (with its query), "cabeceras", "cuerpo" (the
JSON value of a JSON body, else its text; "miembros" lists an object's
members in the order sent, "ascii" says whether every byte was ASCII) and, for a multipart form,
"partes": one object per part with "nombre", and "valor" for a field or
"archivo", "tipo", "tamano" and "sha256" for a file. A request of the
service without the header "Authorization: Bearer " + --clave is answered
401 with an error that quotes the key it was sent, as the service does.

Each route answers the next item of its list in the object of
--carpeta/guion.json, read at each request ("POST /v1/responses",
"GET /v1/vector_stores/*/files/*", "GET /search", ...: the method, a blank
and the path without its query, every id made "*"); a changed file starts
every list again, and the last item of a list repeats. An item is
{"estado": 200, "cuerpo": <JSON value or text>}. A route without a list
answers as a well-behaved service would: uploads get "file-<n>", stores
"vs_<n>", indexing is "completed" at once, a question is answered
"Respuesta <n>." with 10 input and 5 output tokens, a transcription "hola.",
a listing is one empty page, a deletion is done, and the geocoder finds
nothing.
It runs until terminated.
"""
import argparse
import hashlib
import json
import os
import threading
import urllib.parse

from stub_http import ManejadorStub, ServidorHilos, registrar_peticion


def ruta_guion(metodo, ruta):
    segmentos = urllib.parse.urlsplit(ruta).path.split("/")
    clave = [s if i == 0 or segmentos[i - 1] not in ("vector_stores", "files") or s in ("", "files") else "*"
             for i, s in enumerate(segmentos)]
    return metodo + " " + "/".join(clave)


def partes_multipart(tipo, cuerpo):
    limite = None
    for trozo in tipo.split(";"):
        trozo = trozo.strip()
        if trozo.startswith("boundary="):
            limite = trozo[len("boundary="):].strip('"').encode()
    if not limite:
        return None
    partes = []
    for bloque in cuerpo.split(b"--" + limite)[1:]:
        if bloque.startswith(b"--"):
            break
        cabecera, _, datos = bloque.partition(b"\r\n\r\n")
        datos = datos[:-2] if datos.endswith(b"\r\n") else datos
        parte = {}
        for linea in cabecera.decode("utf-8", "replace").split("\r\n"):
            nombre, _, valor = linea.partition(":")
            if nombre.lower() == "content-disposition":
                for p in valor.split(";"):
                    clave, _, v = p.strip().partition("=")
                    if clave == "name":
                        parte["nombre"] = v.strip('"')
                    elif clave == "filename":
                        parte["archivo"] = v.strip('"')
            elif nombre.lower() == "content-type":
                parte["tipo"] = valor.strip()
        if "archivo" in parte:
            parte["tamano"] = len(datos)
            parte["sha256"] = hashlib.sha256(datos).hexdigest()
            parte["cabecera_wav"] = datos[:44].hex()
        else:
            parte["valor"] = datos.decode("utf-8", "replace")
        partes.append(parte)
    return partes


class Servidor(ManejadorStub):
    tipo_contenido = "application/json"

    def siguiente(self, clave):
        s = self.server
        texto = ""
        try:
            with open(os.path.join(s.args.carpeta, "guion.json"), encoding="utf-8") as f:
                texto = f.read()
        except OSError:
            pass
        with s.lock:
            if texto != s.guion:
                s.guion, s.indices = texto, {}
            try:
                lista = json.loads(texto).get(clave) if texto else None
            except ValueError:
                lista = None
            if not lista:
                return None
            s.indices[clave] = s.indices.get(clave, 0) + 1
            return lista[min(s.indices[clave], len(lista)) - 1]

    def contador(self, nombre):
        with self.server.lock:
            self.server.contadores[nombre] = self.server.contadores.get(nombre, 0) + 1
            return self.server.contadores[nombre]

    def por_defecto(self, clave, ruta):
        if clave == "POST /v1/files":
            return 200, {"id": "file-%d" % self.contador("archivos"), "object": "file"}
        if clave == "POST /v1/vector_stores":
            return 200, {"id": "vs_%d" % self.contador("almacenes"), "object": "vector_store"}
        if clave == "POST /v1/vector_stores/*/files":
            return 200, {"status": "in_progress"}
        if clave == "GET /v1/vector_stores/*/files/*":
            return 200, {"status": "completed"}
        if clave in ("GET /v1/vector_stores/*/files", "GET /v1/files"):
            return 200, {"object": "list", "data": [], "has_more": False}
        if clave == "GET /v1/vector_stores/*":
            return 200, {"id": ruta.split("/")[-1], "object": "vector_store"}
        if clave.startswith("DELETE "):
            return 200, {"deleted": True}
        if clave == "POST /v1/responses":
            n = self.contador("respuestas")
            return 200, {"id": "resp_%d" % n, "output": [
                {"type": "message", "content": [{"type": "output_text", "text": "Respuesta %d." % n}]}],
                "usage": {"input_tokens": 10, "output_tokens": 5}}
        if clave == "POST /v1/audio/transcriptions":
            return 200, {"text": "hola."}
        if clave == "GET /search":
            return 200, []
        return 404, {"error": {"message": "stub: ruta desconocida " + clave}}

    def atender(self, metodo):
        longitud = int(self.headers.get("Content-Length", "0"))
        datos = self.rfile.read(longitud) if longitud else b""
        tipo = self.headers.get("Content-Type", "")
        registro = {"metodo": metodo, "ruta": self.path, "cabeceras": dict(self.headers.items())}
        if tipo.startswith("multipart/form-data"):
            registro["partes"] = partes_multipart(tipo, datos)
        else:
            texto = datos.decode("utf-8", "replace")
            try:
                registro["cuerpo"] = json.loads(texto) if texto else ""
            except ValueError:
                registro["cuerpo"] = texto
            if isinstance(registro["cuerpo"], dict):
                registro["miembros"] = list(registro["cuerpo"].keys())
            registro["ascii"] = datos.isascii()
        registrar_peticion(self.server, self.server.args.carpeta, registro)
        clave = ruta_guion(metodo, self.path)
        enviada = self.headers.get("Authorization", "")
        if clave != "GET /search" and enviada != "Bearer " + self.server.args.clave:
            return self.responder(401, json.dumps({"error": {
                "message": "Incorrect API key provided: %s." % enviada[len("Bearer "):],
                "type": "invalid_request_error"}}))
        item = self.siguiente(clave)
        if item is None:
            estado, cuerpo = self.por_defecto(clave, urllib.parse.urlsplit(self.path).path)
        else:
            estado, cuerpo = item.get("estado", 200), item.get("cuerpo", "")
        if not isinstance(cuerpo, str):
            cuerpo = json.dumps(cuerpo, ensure_ascii=False, separators=(",", ":"))
        self.responder(estado, cuerpo)

    def do_POST(self):
        self.atender("POST")

    def do_GET(self):
        self.atender("GET")

    def do_DELETE(self):
        self.atender("DELETE")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--clave", required=True)
    args = p.parse_args()
    servidor = ServidorHilos(("127.0.0.1", 0), Servidor)
    servidor.args = args
    servidor.lock = threading.Lock()
    servidor.cuenta = 0
    servidor.guion, servidor.indices = "", {}
    servidor.contadores = {}
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
