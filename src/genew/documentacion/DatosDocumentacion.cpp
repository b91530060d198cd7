#include <genew/db/QVNConexiones.h>
#include <genew/documentacion/DatosDocumentacion.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNDatabase.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/Collation.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// A clash with concurrent writers takes the next number, this many times at most.
constexpr int IntentosIdObjeto = 100;

std::shared_ptr<sql::Connection> ConexionEmpresa()
{
    TQVNDatabase *conexion = ConexionServicio(ConexionDatabase);
    if (!conexion)
        throw Exception(QStringLiteral("No hay conexión con la base de datos de la empresa"));
    return conexion->Conexion();
}

// A write of the documentation's tables; false when it failed, which the form tells the user.
bool Escribir(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        bd::Ejecutar(Sentencia, Valores);
        return true;
    } catch (const sql::SqlError &) {
        return false;
    }
}

// An empty text is stored as NULL, as a field left out of an insert is.
QVariant TextoONulo(const QString &Texto)
{
    return Texto.isEmpty() ? QVariant() : QVariant(Texto);
}

int CompararClaves(const QString &A, const QString &B)
{
    const QByteArray a = A.toUtf8(), b = B.toUtf8();
    return sql::CompareCiAi(a.constData(), int(a.size()), b.constData(), int(b.size()));
}

} // namespace

bool EsTipoArchivo(const QString &Texto, const QString &Tipo)
{
    static const QList<QPair<QString, QStringList>> Tipos = {
        {QStringLiteral("Word"), {QStringLiteral("DOC"), QStringLiteral("DOCX")}},
        {QStringLiteral("Excel"), {QStringLiteral("XLS"), QStringLiteral("XLSX")}},
        {QStringLiteral("PowerPoint"), {QStringLiteral("PPT"), QStringLiteral("PPTX")}},
        {QStringLiteral("Pdf"), {QStringLiteral("PDF")}},
        {QStringLiteral("Img"),
         {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("BMP"),
          QStringLiteral("GIF"), QStringLiteral("TIFF")}},
        {QStringLiteral("Audio"), {QStringLiteral("WAV")}},
    };
    const QString texto = Texto.toUpper();
    for (const auto &[nombre, finales] : Tipos)
        if (nombre == Tipo)
            return std::any_of(finales.begin(), finales.end(),
                               [&](const QString &Final) { return texto.endsWith(Final); });
    return false;
}

QString PrefijoTipoArchivo(const QString &TipoObjeto)
{
    for (const char *tipo : {"Word", "Excel", "PowerPoint", "Pdf", "Img"})
        if (EsTipoArchivo(TipoObjeto, QString::fromLatin1(tipo)))
            return QString::fromLatin1(tipo);
    return QStringLiteral("Archivo");
}

QString SiguienteIdObjeto(const QString &Prefijo, const QString &UltimoIdObjeto)
{
    bool esNumero = false;
    const int ultimo = UltimoIdObjeto.startsWith(Prefijo, Qt::CaseInsensitive)
                           ? UltimoIdObjeto.mid(Prefijo.size()).trimmed().toInt(&esNumero)
                           : 0;
    return Prefijo + QStringLiteral("%1").arg(esNumero ? ultimo + 1 : 1, 4, 10, QLatin1Char('0'));
}

QString NombreArchivoAdjunto(const QString &Nombre, const QString &TipoObjeto)
{
    return NombreArchivoSeguro(TipoObjeto.isEmpty() ? Nombre : Nombre + u'.' + TipoObjeto);
}

TDocumentacionRegistro::TDocumentacionRegistro(const QString &NombreTabla, const QString &ClaveTabla)
    : nombreTabla_(NombreTabla), claveTabla_(ClaveTabla)
{}

bool TDocumentacionRegistro::TablasDisponibles()
{
    return ExistenciaTablasOK({QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB")});
}

QList<TDocumentoVinculado> TDocumentacionRegistro::Vinculados() const
{
    QList<TDocumentoVinculado> documentos;
    bd::Recorrer(QStringLiteral("SELECT Nombre, Ubicacion FROM DOCUTRON WHERE NombreTabla = ? AND ClaveTabla = ?"),
                 {nombreTabla_, claveTabla_}, [&documentos](const sql::Statement &Fila) {
                     documentos.append({Fila.Value(0).toString(), Fila.Value(1).toString()});
                 });
    return documentos;
}

QList<TDocumentoAdjunto> TDocumentacionRegistro::Adjuntos() const
{
    QList<TDocumentoAdjunto> documentos;
    bd::Recorrer(QStringLiteral("SELECT IdObjeto, Nombre, FechaCreacion, HoraCreacion, TipoObjeto FROM BLOBTAB "
                                "WHERE NombreTabla = ? AND ClaveTabla = ?"),
                 {nombreTabla_, claveTabla_}, [&documentos](const sql::Statement &Fila) {
                     documentos.append({Fila.Value(0).toString(), Fila.Value(1).toString(), Fila.Value(2).toDateTime(),
                                        Fila.Value(3).toDateTime(), Fila.Value(4).toString()});
                 });
    return documentos;
}

QString TDocumentacionRegistro::DescripcionVinculado(const QString &Nombre) const
{
    return bd::Valor(QStringLiteral("SELECT Descripcion FROM DOCUTRON "
                                    "WHERE NombreTabla = ? AND ClaveTabla = ? AND Nombre = ?"),
                     {nombreTabla_, claveTabla_, Nombre})
        .toString();
}

QString TDocumentacionRegistro::DescripcionAdjunto(const QString &IdObjeto) const
{
    return bd::Valor(QStringLiteral("SELECT Descripcion FROM BLOBTAB "
                                    "WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                     {nombreTabla_, claveTabla_, IdObjeto})
        .toString();
}

bool TDocumentacionRegistro::RegistrarVinculado(const TDocumentoVinculado &Documento, const QString &Descripcion)
{
    return Escribir(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion, Descripcion) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {nombreTabla_, claveTabla_, Documento.Nombre, Documento.Ubicacion, TextoONulo(Descripcion)});
}

bool TDocumentacionRegistro::ActualizarDescripcionVinculado(const QString &Nombre, const QString &Descripcion)
{
    return Escribir(QStringLiteral("UPDATE DOCUTRON SET Descripcion = ? "
                                   "WHERE NombreTabla = ? AND ClaveTabla = ? AND Nombre = ?"),
                    {Descripcion, nombreTabla_, claveTabla_, Nombre});
}

bool TDocumentacionRegistro::ActualizarDescripcionAdjunto(const QString &IdObjeto, const QString &Descripcion)
{
    return Escribir(QStringLiteral("UPDATE BLOBTAB SET Descripcion = ? "
                                   "WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                    {Descripcion, nombreTabla_, claveTabla_, IdObjeto});
}

bool TDocumentacionRegistro::EliminarVinculado(const QString &Nombre)
{
    return Escribir(QStringLiteral("DELETE FROM DOCUTRON WHERE NombreTabla = ? AND ClaveTabla = ? AND Nombre = ?"),
                    {nombreTabla_, claveTabla_, Nombre});
}

bool TDocumentacionRegistro::EliminarAdjunto(const QString &IdObjeto)
{
    return Escribir(QStringLiteral("DELETE FROM BLOBTAB WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                    {nombreTabla_, claveTabla_, IdObjeto});
}

std::optional<TDocumentoAdjunto> TDocumentacionRegistro::AgregarAdjunto(const QString &TipoObjeto,
                                                                        const QString &Nombre,
                                                                        const QString &PathArchivo, QString &Error)
{
    if (!ModuloDatos) {
        Error = QStringLiteral("No hay módulo de datos");
        return std::nullopt;
    }
    const QString prefijo = PrefijoTipoArchivo(TipoObjeto);
    try {
        // The number is taken and stored under the write lock, so no other
        // writer can take it in between; a stored identifier is skipped.
        sql::Transaction transaccion(*ConexionEmpresa());
        QString idObjeto =
            SiguienteIdObjeto(prefijo, bd::Valor(QStringLiteral("SELECT TOP 1 IdObjeto FROM BLOBTAB "
                                                                "WHERE NombreTabla = ? AND ClaveTabla = ? "
                                                                "AND IdObjeto LIKE ? ORDER BY IdObjeto DESC"),
                                                 {nombreTabla_, claveTabla_, prefijo + u'%'})
                                           .toString());
        for (int intento = 0;; ++intento) {
            if (!bd::Valor(QStringLiteral("SELECT COUNT(*) FROM BLOBTAB "
                                          "WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                           {nombreTabla_, claveTabla_, idObjeto})
                     .toInt())
                break;
            if (intento == IntentosIdObjeto) {
                Error = QStringLiteral("No hay ningún identificador libre para ") + prefijo;
                return std::nullopt;
            }
            idObjeto = SiguienteIdObjeto(prefijo, idObjeto);
        }
        const QString nombre = Nombre.left(LongitudTituloAdjunto);
        ModuloDatos->SetArchivoEnBLOBTAB(nombreTabla_, claveTabla_, idObjeto, TipoObjeto, PathArchivo, nombre, {});
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT FechaCreacion, HoraCreacion FROM BLOBTAB "
                                                         "WHERE NombreTabla = ? AND ClaveTabla = ? AND IdObjeto = ?"),
                                          {nombreTabla_, claveTabla_, idObjeto});
        transaccion.Commit();
        return TDocumentoAdjunto{idObjeto, nombre, fila.value(QStringLiteral("FechaCreacion")).toDateTime(),
                                 fila.value(QStringLiteral("HoraCreacion")).toDateTime(), TipoObjeto};
    } catch (const Exception &e) {
        Error = e.Message();
    } catch (const std::exception &e) {
        Error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::optional<QString> TDocumentacionRegistro::ClaveDocumentada(TMovimientoClave Movimiento) const
{
    // Each table answers its own first key by its primary key; the nearer of
    // the two, by the text order of the database, is the answer.
    const bool haciaAtras = Movimiento == TMovimientoClave::Anterior || Movimiento == TMovimientoClave::Ultimo;
    const bool desdeActual = Movimiento == TMovimientoClave::Anterior || Movimiento == TMovimientoClave::Siguiente;
    const QString condicion =
        desdeActual ? (haciaAtras ? QStringLiteral(" AND ClaveTabla < ?") : QStringLiteral(" AND ClaveTabla > ?"))
                    : QString();
    const QString orden = haciaAtras ? QStringLiteral(" ORDER BY NombreTabla DESC, ClaveTabla DESC")
                                     : QStringLiteral(" ORDER BY NombreTabla, ClaveTabla");
    QVariantList valores{nombreTabla_};
    if (desdeActual)
        valores.append(claveTabla_);
    std::optional<QString> clave;
    for (const char *tabla : {"DOCUTRON", "BLOBTAB"}) {
        const QVariant valor = bd::Valor(QStringLiteral("SELECT TOP 1 ClaveTabla FROM ") + QLatin1String(tabla) +
                                             QStringLiteral(" WHERE NombreTabla = ?") + condicion + orden,
                                         valores);
        if (valor.isNull())
            continue;
        const QString candidata = valor.toString();
        if (!clave || (haciaAtras ? CompararClaves(candidata, *clave) > 0 : CompararClaves(candidata, *clave) < 0))
            clave = candidata;
    }
    return clave;
}

QString TDocumentacionRegistro::DireccionCorreoRegistro() const
{
    const QString tabla = nombreTabla_.toUpper();
    if (tabla != u"CLIENTE" && tabla != u"PROVEEDR")
        return {};
    // The suppliers' table comes with purchasing, which the company may not have.
    return bd::Valor(QStringLiteral("SELECT DirecCorreoElectronico FROM ") + tabla +
                         QStringLiteral(" WHERE Codigo = ?"),
                     {claveTabla_.section(u'|', 0, 0)}, bd::SiHayTabla())
        .toString();
}

} // namespace qvn
