// The suite's operations the tax modules call, as the suite's library
// offered them: TbcTicketBAI signs a document file with a certificate of the
// store under a XAdES policy and checks a certificate; TbcUtilidades checks a
// file against its schema. The certificate's location kind is accepted and
// not needed: this system has one store, the company's certificate folder.
#pragma once

#include "AlmacenCertificados.h"

#include <QDateTime>
#include <QString>

namespace qvn {

class TbcTicketBAI
{
public:
    explicit TbcTicketBAI(TAlmacenCertificados &Almacen) : almacen_(Almacen) {}
    // Signs the file and writes the signed copy beside it, "_Signed" before
    // ".xml"; false with the reason when it could not.
    bool Firmar(const QString &PathArchivo, const QString &HuellaDigital, const QString &TipoUbicacionFirma,
                const QString &UrlPoliticaFirma, const QString &HashPoliticaFirma, QString &MsgError);
    // Whether the certificate is in the store with its key and in force today.
    bool EsCertificadoTBAIValido(const QString &HuellaDigital, QDateTime &FechaExpiracion, QString &MsgError);

private:
    TAlmacenCertificados &almacen_;
};

// The path of the signed copy of a file: "_Signed" before its ".xml".
QString PathArchivoFirmado(const QString &PathArchivo);

// The expiry of a DER certificate; invalid when it cannot be read.
QDateTime FechaExpiracionCertificado(const QByteArray &CertificadoDER);

// The certificate first and its chain after it, PEM, as an HTTPS client presents it.
QByteArray CertificadoConCadenaPEM(const TCertificadoDigital &Certificado);

class TbcUtilidades
{
public:
    // Empty when valid; else the reasons.
    static QString ValidarXMLConEsquema(const QString &PathXML, const QString &PathXSD,
                                        const QString &BasePathImportXSD);
};

} // namespace qvn
