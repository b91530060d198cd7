// Files and pictures stored in BLOBTAB, the Instrucciones memo of master rows
// and the settings that name the company's certificates.
#include "ModuloDatos.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/ADOQuery.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/os/Identity.h>
#include <platform/os/TempFolders.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>
#include <platform/suite/AlmacenCertificados.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <algorithm>

namespace qvn {

namespace {

const QString IdFoto = QStringLiteral("Foto");

QByteArray LeerArchivo(const QString &Path)
{
    QFile archivo(Path);
    if (Path.isEmpty() || !archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede abrir el archivo ") + Path);
    return archivo.readAll();
}

// Table names reach statements as identifiers: only names of that shape pass.
void ComprobarNombreTabla(const QString &NombreTabla)
{
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    if (!nombre.match(NombreTabla).hasMatch())
        throw Exception(QStringLiteral("Nombre de tabla no válido: ") + NombreTabla);
}

// A file name taken from stored data never leaves its folder.
QString NombreSeguro(const QString &Texto)
{
    QString nombre = Texto;
    nombre.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return nombre;
}

} // namespace

QString TModuloDatos::TablaBlobtab(const QString &NombreTabla, QString &NombreSinPrefijo)
{
    NombreSinPrefijo = NombreTabla.section(QLatin1Char('.'), -1);
    const int dbo = NombreTabla.indexOf(QLatin1String(".dbo."), 0, Qt::CaseInsensitive);
    if (dbo < 0)
        return QStringLiteral("BLOBTAB");
    const QString tabla = NombreTabla.left(dbo + 5) + QStringLiteral("BLOBTAB");
    ComprobarNombreTabla(tabla);
    return tabla;
}

bool TModuloDatos::SetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto,
                                       const QString &TipoObjeto, const QString &PathArchivo, const QString &Nombre,
                                       const QString &Descripcion)
{
    const QByteArray objeto = LeerArchivo(PathArchivo);
    QString tabla;
    const QString blobtab = TablaBlobtab(NombreTabla, tabla);
    const QDateTime ahora = Clock::Now();
    auto enlace = Enlace(ConexionDatabase);
    sql::Transaction transaccion(*enlace);
    enlace->Execute(QStringLiteral("DELETE FROM ") + blobtab +
                        QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                    {tabla, ClaveTabla, IdObjeto});
    enlace->Execute(QStringLiteral("INSERT INTO ") + blobtab +
                        QStringLiteral(" (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre, FechaCreacion, "
                                       "HoraCreacion, Descripcion, Objeto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {tabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre, QDateTime(ahora.date(), QTime(0, 0)),
                     QDateTime(QDate(1899, 12, 30), ahora.time()), Descripcion, objeto});
    transaccion.Commit();
    return true;
}

QByteArray TModuloDatos::GetObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                            const QString &IdObjeto)
{
    QString tabla;
    const QString blobtab = TablaBlobtab(NombreTabla, tabla);
    return bd::Valor(QStringLiteral("SELECT Objeto FROM ") + blobtab +
                         QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                     {tabla, ClaveTabla, IdObjeto}, *Enlace(ConexionDatabase))
        .toByteArray();
}

QString TModuloDatos::GetTipoObjetoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                             const QString &IdObjeto)
{
    QString tabla;
    const QString blobtab = TablaBlobtab(NombreTabla, tabla);
    return bd::Valor(QStringLiteral("SELECT TipoObjeto FROM ") + blobtab +
                         QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                     {tabla, ClaveTabla, IdObjeto}, bd::SiHayTabla(*Enlace(ConexionDatabase)))
        .toString();
}

QString TModuloDatos::GetArchivoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla,
                                          const QString &IdObjeto, const QString &PathArchivoPorDefecto)
{
    QString tabla;
    const QString blobtab = TablaBlobtab(NombreTabla, tabla);
    const QVariantMap fila = bd::Fila(QStringLiteral("SELECT TipoObjeto, Objeto FROM ") + blobtab +
                                          QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                                      {tabla, ClaveTabla, IdObjeto}, *Enlace(ConexionDatabase));
    if (fila.isEmpty())
        return {};
    QString path = PathArchivoPorDefecto;
    if (path.isEmpty()) {
        // Each call its own file: two objects read in turn never share one.
        TTempJobFolder carpeta(QStringLiteral("Blobtab"));
        if (!carpeta.IsValid())
            throw EInOutError(carpeta.ErrorString());
        carpeta.KeepUntilEndOfRun();
        const QString tipo = fila.value(QStringLiteral("TipoObjeto")).toString().toLower();
        path = carpeta.File(QStringLiteral("Objeto") + (tipo.isEmpty() ? QString() : u'.' + NombreSeguro(tipo)));
    }
    QFile archivo(path);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        archivo.write(fila.value(QStringLiteral("Objeto")).toByteArray()) < 0 || !archivo.flush())
        throw EInOutError(QStringLiteral("No se puede escribir el archivo ") + path);
    return path;
}

QImage TModuloDatos::SetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &Path)
{
    if (NombreTabla.isEmpty())
        return {};
    QByteArray objeto;
    QImage foto;
    if (!Path.isEmpty()) {
        objeto = LeerArchivo(Path);
        foto = QImage::fromData(objeto);
        if (foto.isNull())
            throw Exception(QStringLiteral("El archivo ") + Path + QStringLiteral(" no contiene una imagen válida"));
    }
    QString tabla;
    const QString blobtab = TablaBlobtab(NombreTabla, tabla);
    auto enlace = Enlace(ConexionDatabase);
    sql::Transaction transaccion(*enlace);
    enlace->Execute(QStringLiteral("DELETE FROM ") + blobtab +
                        QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                    {tabla, ClaveTabla, IdFoto});
    if (!Path.isEmpty())
        enlace->Execute(QStringLiteral("INSERT INTO ") + blobtab +
                            QStringLiteral(" (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Objeto) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                        {tabla, ClaveTabla, IdFoto, QStringLiteral("Imagen"), objeto});
    transaccion.Commit();
    return foto;
}

QString TModuloDatos::ClaveFotoRegistro(TDataSet *Tabla)
{
    const QString tabla = NombreTablaDataSet(Tabla);
    if (tabla.isEmpty())
        return {};
    QStringList valores;
    for (const QString &campo : NombreCamposIndice(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const TField *field = Tabla->FindField(campo);
        valores.append(field ? field->AsString() : QString());
    }
    return valores.join(QLatin1Char('|'));
}

QImage TModuloDatos::SetFotoEnBLOBTAB(TDataSet *Tabla, const QString &Path)
{
    const QString tabla = NombreTablaDataSet(Tabla);
    if (tabla.isEmpty())
        return {};
    return SetFotoEnBLOBTAB(tabla, ClaveFotoRegistro(Tabla), Path);
}

QImage TModuloDatos::GetFotoEnBLOBTAB(const QString &NombreTabla, const QString &ClaveTabla, const QString &IdObjeto)
{
    try {
        return QImage::fromData(GetObjetoEnBLOBTAB(NombreTabla, ClaveTabla, IdObjeto));
    } catch (const sql::SqlError &) {
        return {};
    }
}

QString TModuloDatos::ClaveInstrucciones(const QString &NombreTabla) const
{
    ComprobarNombreTabla(NombreTabla);
    return NombreTabla.section(QLatin1Char('.'), -1).compare(QLatin1String("PERSONAL"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("CodigoOperario")
               : QStringLiteral("Codigo");
}

QString TModuloDatos::GetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                               const QString &NombreCampo)
{
    const QString clave = ClaveInstrucciones(NombreTabla);
    const QString memo = bd::Valor(QStringLiteral("SELECT Instrucciones FROM ") + NombreTabla +
                                       QStringLiteral(" WHERE ") + clave + QStringLiteral(" = ?"),
                                   {ClaveTabla}, bd::SiHayTabla(*Enlace(ConexionDatabase)))
                             .toString();
    return ValorParametro(NombreCampo, memo);
}

void TModuloDatos::SetValorInstruccionTabla(const QString &NombreTabla, const QString &ClaveTabla,
                                            const QString &NombreCampo, const QString &Valor)
{
    const QString clave = ClaveInstrucciones(NombreTabla);
    const QString donde = QStringLiteral(" WHERE ") + clave + QStringLiteral(" = ?");
    QString memo = bd::Valor(QStringLiteral("SELECT Instrucciones FROM ") + NombreTabla + donde, {ClaveTabla},
                             bd::SiHayTabla(*Enlace(ConexionDatabase)))
                       .toString();
    AsignarValorParametro(NombreCampo, Valor, memo);
    bd::Ejecutar(QStringLiteral("UPDATE ") + NombreTabla + QStringLiteral(" SET Instrucciones = ?") + donde,
                 {memo, ClaveTabla}, *Enlace(ConexionDatabase));
}

namespace {

QString ValorCertificado(TModuloDatos &Modulo, const char *ClaveINI, const char *Campo)
{
    const QString valor = LeerValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                                              QString::fromLatin1(ClaveINI), QString());
    return valor.isEmpty() ? Modulo.CampoParamGenerales(QString::fromLatin1(Campo)) : valor;
}

} // namespace

QString TModuloDatos::GetTipoUbicacionCertificadoFirmaElectronica()
{
    return ValorCertificado(*this, "TipoUbicacionCertificado", "TipoUbicacionCertificado");
}

QString TModuloDatos::GetHuellaDigitalCertificadoFirmaElectronica()
{
    if (ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")))
        return QStringLiteral("Demo");
    return ValorCertificado(*this, "CertificadoFirmaElectronica", "HuellaDigitalCertificado");
}

QString TModuloDatos::GetHuellaDigitalCertificadoOrganismoTributario()
{
    return ValorCertificado(*this, "CertificadoOrganismoTributario", "HuellaDigitalCertifSII");
}

QString TModuloDatos::GetHuellaDigitalCertificadoTransporte()
{
    return ValorCertificado(*this, "CertificadoTransporte", "HuellaDigitalCertifTrans");
}

TAlmacenCertificados &TModuloDatos::AlmacenCertificados()
{
    if (!almacenCertificados_) {
        const QString seccionUsuario = SeccionConfiguracion + u' ' + LoginUserName();
        QString carpeta =
            LeerValorArchivoINI(QString(), seccionUsuario, QStringLiteral("CarpetaCertificados"), QString());
        if (carpeta.isEmpty())
            carpeta = LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("CarpetaCertificados"),
                                          ParametrosAplicacion.DirectorioTrabajo + QStringLiteral("Certificados"));
        almacenCertificados_ =
            std::make_unique<TAlmacenCertificados>(carpeta, [seccionUsuario](const QString &Archivo, bool Reintento) {
                const QString clave = QStringLiteral("ClaveCertificado(") + QFileInfo(Archivo).fileName() + u')';
                if (!Reintento) {
                    const QString guardada = LeerValorArchivoINI(QString(), seccionUsuario, clave, QString());
                    if (!guardada.isEmpty())
                        return DescifrarSecretoInstalacion(guardada);
                }
                // Asked masked: the message service hides an answer that comes in as "Password".
                QString frase = QStringLiteral("Password");
                MensajePedirTexto(
                    QStringLiteral("Introduzca la clave del certificado ") + QFileInfo(Archivo).fileName(), frase);
                if (frase == u"Password")
                    frase.clear();
                if (!frase.isEmpty())
                    GrabarValorArchivoINI(QString(), seccionUsuario, clave, CifrarSecretoInstalacion(frase));
                return frase;
            });
    }
    return *almacenCertificados_;
}

int TModuloDatos::GetIndiceCertificadoDigital(const QStringList &NumerosSerie, const QString &HuellaDigital)
{
    std::optional<TCertificadoDigital> certificado;
    try {
        certificado = AlmacenCertificados().Buscar(HuellaDigital);
    } catch (const Exception &error) {
        throw Exception(QStringLiteral("Error al obtener el certificado digital. ") + error.Message());
    }
    if (!certificado)
        return -1;
    QByteArray menosSignificativoPrimero = certificado->NumeroSerie;
    std::reverse(menosSignificativoPrimero.begin(), menosSignificativoPrimero.end());
    const QString serie = QString::fromLatin1(menosSignificativoPrimero.toHex().toUpper());
    for (const QString &buscada : {serie, InvertirParesHex(serie)})
        for (int i = 0; i < NumerosSerie.size(); ++i)
            if (NumerosSerie[i].compare(buscada, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

} // namespace qvn
