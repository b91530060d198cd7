#!/usr/bin/python3
"""Reads a raw message with python3's email parser and prints what the mail
tests check, as JSON: addresses, decoded subject, body and attachments."""
import base64
import json
import sys
from email import policy
from email.parser import BytesParser

with open(sys.argv[1], "rb") as f:
    m = BytesParser(policy=policy.default).parse(f)


def encabezado(nombre):
    try:
        return str(m[nombre] or "")
    except ValueError as error:
        return "<no válido: %s>" % error


cuerpo = m.get_body(preferencelist=("plain",))
adjuntos = [{"filename": p.get_filename(),
             "content_base64": base64.b64encode(p.get_payload(decode=True)).decode("ascii")}
            for p in m.iter_attachments()]
print(json.dumps({
    "from": encabezado("From"),
    "to": encabezado("To"),
    "cc": encabezado("Cc"),
    "bcc": "Bcc" in m,
    "subject": encabezado("Subject"),
    "subject_headers": len(m.get_all("Subject") or []),
    "disposition_notification_to": encabezado("Disposition-Notification-To"),
    "content_type": m.get_content_type(),
    "body": cuerpo.get_content() if cuerpo is not None else "",
    "attachments": adjuntos,
    "defects": len(m.defects),
}, ensure_ascii=False))
