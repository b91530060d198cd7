// The suite's operations the tax modules call, as the suite's library
// offered them: TbcTicketBAI signs a document file with a certificate of the
// store under a XAdES policy and checks a certificate; TbcUtilidades checks a
// file against its schema and a certificate's expiry; TbcGZIP compresses and
// expands files (zlib); TbcFacturaE signs a Facturae file under the Facturae
// policy. The certificate's location kind is accepted and not needed: this
// system has one store, the company's certificate folder.
#pragma once

#include "AlmacenCertificados.h"
#include "FirmaXAdES.h"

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
    explicit TbcUtilidades(TAlmacenCertificados *Almacen = nullptr) : almacen_(Almacen) {}
    // Empty when valid; else the reasons.
    static QString ValidarXMLConEsquema(const QString &PathXML, const QString &PathXSD,
                                        const QString &BasePathImportXSD);
    // True when the store has no such certificate or it is out of force
    // today; FechaExpiracion is its expiry (invalid when missing).
    bool EsCertificadoExpirado(const QString &HuellaDigital, QDateTime &FechaExpiracion);

private:
    TAlmacenCertificados *almacen_;
};

class TbcGZIP
{
public:
    // Empty when done; else a text beginning "Error:". The target is whole or absent.
    static QString ComprimirArchivo(const QString &PathArchivo, const QString &PathArchivoDestino);
    static QString DescomprimirArchivo(const QString &PathArchivo, const QString &PathArchivoDestino);
};

// The signed copy of a Facturae file: its name up to the first "." followed
// by "_signed.xml", beside it.
QString PathFacturaEFirmada(const QString &PathArchivo);

class TbcFacturaE
{
public:
    // The Facturae 3.1 signature policy as it is published.
    static TPoliticaFirma PoliticaFacturae();
    TbcFacturaE(TAlmacenCertificados &Almacen, TPoliticaFirma Politica = PoliticaFacturae())
        : almacen_(Almacen), politica_(std::move(Politica))
    {}
    bool FirmarFacturaE(const QString &PathArchivo, const QString &HuellaDigital, QString &MsgError);

private:
    TAlmacenCertificados &almacen_;
    TPoliticaFirma politica_;
};

} // namespace qvn
