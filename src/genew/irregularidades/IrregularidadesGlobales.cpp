#include <genew/irregularidades/IrregularidadesGlobales.h>

#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>

namespace qvn {

namespace {

const QString Rojo = QStringLiteral("Color=Rojo");

QString Elemento(const TRegistroAdjunto &R)
{
    return R.Tabla + QLatin1Char('/') + R.Clave;
}

QStringList Elementos(const QList<TRegistroAdjunto> &Registros)
{
    QStringList Lista;
    for (const TRegistroAdjunto &R : Registros)
        Lista.append(Elemento(R));
    return Lista;
}

bool EsTipo(const QString &Tipo, std::initializer_list<const char *> Nombres)
{
    for (const char *Nombre : Nombres)
        if (Tipo.compare(QLatin1String(Nombre), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A date as the program writes key texts (day first) or as the engine stores it.
QVariant LeerFecha(const QString &Texto)
{
    static const char *const Formatos[] = {
        "dd/MM/yyyy HH:mm:ss",     "dd/MM/yyyy HH:mm",    "dd/MM/yyyy",          "d/M/yyyy",
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"};
    for (const char *Formato : Formatos) {
        const QDateTime Fecha = QDateTime::fromString(Texto.trimmed(), QLatin1String(Formato));
        if (Fecha.isValid())
            return Fecha;
    }
    return {};
}

QVariant LeerParte(const QString &Parte, const QString &Tipo)
{
    if (EsTipo(Tipo, {"int", "smallint", "bigint", "tinyint", "bit", "integer"})) {
        bool Ok = false;
        const qlonglong Valor = Parte.trimmed().toLongLong(&Ok);
        return Ok ? QVariant(Valor) : QVariant();
    }
    if (EsTipo(Tipo, {"decimal", "numeric", "money", "smallmoney", "float", "real"})) {
        QString Texto = Parte.trimmed();
        if (Texto.contains(u',') && !Texto.contains(u'.'))
            Texto.replace(u',', u'.');
        bool Ok = false;
        const double Valor = Texto.toDouble(&Ok);
        return Ok ? QVariant(Valor) : QVariant();
    }
    if (EsTipo(Tipo, {"datetime", "date", "smalldatetime", "datetime2"}))
        return LeerFecha(Parte);
    return Parte;
}

} // namespace

const TAdjuntos &AdjuntosDocumentacion()
{
    static const TAdjuntos Adjuntos{
        QStringLiteral("DOCUTRON"),
        QStringLiteral("SELECT DISTINCT NombreTabla FROM DOCUTRON"),
        {QStringLiteral("<b>Informe de Registros de Documentación Electrónica Huérfanos:</b>"),
         QStringLiteral("No hay registros de Documentación Electrónica huérfanos."),
         QStringLiteral("Los siguientes registros de Documentación Electrónica son huérfanos: "),
         QStringLiteral("Todos los registros de Documentación Electrónica huérfanos han sido corregidos.")},
        QStringLiteral("No hay registros de Documentación Electrónica."),
        QStringLiteral("Corrigiendo Registros de Documentación Electrónica Huérfanos..."),
        QStringLiteral("Buscando Registros de Documentación Electrónica Huérfanos...")};
    return Adjuntos;
}

const TAdjuntos &AdjuntosObjetosBinarios()
{
    static const TAdjuntos Adjuntos{
        QStringLiteral("BLOBTAB"),
        QStringLiteral("SELECT DISTINCT NombreTabla   FROM BLOBTAB   WHERE FechaCreacion >= ?"),
        {QStringLiteral("<b>Informe de Registros de Objetos Binarios Huérfanos:</b>"),
         QStringLiteral("No hay registros de Objetos Binarios huérfanos."),
         QStringLiteral("Los siguientes registros de Objetos Binarios son huérfanos: "),
         QStringLiteral("Todos los registros de Objetos Binarios huérfanos han sido corregidos.")},
        QStringLiteral("No hay registros de Objetos Binarios."),
        QStringLiteral("Corrigiendo Registros de Objetos Binarios Huérfanos..."),
        QStringLiteral("Buscando Registros de Objetos Binarios Huérfanos...")};
    return Adjuntos;
}

const TTextosComprobacion TextosSeriesSolapadas{QStringLiteral("<b>Informe de Series Solapadas:</b>"),
                                                QStringLiteral("No hay series solapadas."),
                                                QStringLiteral("Las siguientes series están solapadas: "),
                                                {}};

bool LeerClave(const QString &Clave, const QStringList &Tipos, QVariantList &Valores)
{
    static const QRegularExpression Separador(QStringLiteral("[;|]"));
    QStringList Partes = Clave.split(Separador);
    // Key texts of the program end each value with ";".
    if (Partes.size() == Tipos.size() + 1 && Partes.last().isEmpty())
        Partes.removeLast();
    if (Tipos.isEmpty() || Partes.size() != Tipos.size())
        return false;
    Valores.clear();
    for (int i = 0; i < Partes.size(); ++i) {
        const QVariant Valor = LeerParte(Partes[i], Tipos[i]);
        if (!Valor.isValid())
            return false;
        Valores.append(Valor);
    }
    return true;
}

TIrregularidadesGlobales::TClaveTabla TIrregularidadesGlobales::ClaveTabla(const QString &Tabla)
{
    static const QRegularExpression Identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    TClaveTabla Clave;
    if (!Identificador.match(Tabla).hasMatch() ||
        Valor(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?"), {Tabla})
                .toInt() == 0)
        return Clave;
    auto Consulta = Conexion().Prepare(QStringLiteral("SELECT * FROM ") + Tabla + QStringLiteral(" WHERE 1 = 0"));
    Consulta->Execute(); // the columns are known once it ran
    QStringList Campos =
        ModuloDatos ? ModuloDatos->NombreCamposIndice(Tabla).split(u';', Qt::SkipEmptyParts) : QStringList();
    if (Campos.isEmpty())
        for (int c = 0; c < Consulta->ColumnCount(); ++c)
            if (Consulta->Column(c).primaryKey)
                Campos.append(Consulta->Column(c).name);
    for (const QString &Campo : Campos)
        for (int c = 0; c < Consulta->ColumnCount(); ++c)
            if (Consulta->Column(c).name.compare(Campo, Qt::CaseInsensitive) == 0) {
                Clave.Campos.append(Consulta->Column(c).name);
                Clave.Tipos.append(Consulta->Column(c).declaredType);
            }
    if (Clave.Campos.size() != Campos.size())
        return {};
    return Clave;
}

TResultadoHuerfanos TIrregularidadesGlobales::BuscarHuerfanos(const TAdjuntos &Adjuntos, const QVariant &Desde)
{
    TResultadoHuerfanos Resultado;
    const bool ConFecha = Adjuntos.SentenciaPropietarios.contains(u'?');
    const TResultadoBusqueda Propietarios =
        Buscar(Adjuntos.SentenciaPropietarios, ConFecha ? QVariantList{Desde} : QVariantList{});
    if (Propietarios.Fallo()) {
        Resultado.Error = Propietarios.Error;
        return Resultado;
    }
    Resultado.HayPropietarios = !Propietarios.Filas.isEmpty();
    try {
        for (const QVariantList &Fila : Propietarios.Filas) {
            const QString Tabla = Fila.value(0).toString().trimmed();
            const TClaveTabla Clave = ClaveTabla(Tabla);
            if (Clave.Campos.isEmpty())
                continue; // a table that no longer exists, or has no key
            QStringList Condiciones;
            for (const QString &Campo : Clave.Campos)
                Condiciones.append(Campo + QStringLiteral(" = ?"));
            auto Propietario = Conexion().Prepare(QStringLiteral("SELECT 1 FROM ") + Tabla + QStringLiteral(" WHERE ") +
                                                  Condiciones.join(QStringLiteral(" AND ")));
            auto Claves = Conexion().Prepare(QStringLiteral("SELECT DISTINCT NombreTabla, ClaveTabla FROM ") +
                                             Adjuntos.Tabla + QStringLiteral(" WHERE NombreTabla = ? ORDER BY 2"));
            Claves->Bind(0, Fila.value(0));
            Claves->Execute();
            QVariantList Valores;
            while (Claves->Next()) {
                const TRegistroAdjunto Registro{Claves->Value(0).toString(), Claves->Value(1).toString()};
                if (!LeerClave(Registro.Clave, Clave.Tipos, Valores)) {
                    Resultado.Ilegibles.append(Registro);
                    continue;
                }
                for (int i = 0; i < Valores.size(); ++i)
                    Propietario->Bind(i, Valores[i]);
                Propietario->Execute();
                if (!Propietario->Next())
                    Resultado.Huerfanos.append(Registro);
            }
        }
    } catch (const std::exception &Error) {
        Resultado.Error = TextoErrorSentencia(Error);
        Resultado.Huerfanos.clear();
        MensajeAviso(Resultado.Error);
    }
    return Resultado;
}

QString TIrregularidadesGlobales::EliminarHuerfanos(const TAdjuntos &Adjuntos, const QList<TRegistroAdjunto> &Huerfanos)
{
    QString Respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("Se eliminarán los siguientes registros huérfanos: ") +
                            Elementos(Huerfanos).join(QStringLiteral(", ")) + QStringLiteral(". ¿Desea continuar?"),
                        QStringLiteral("NO"), Respuesta);
    if (Respuesta != u"SI")
        return QStringLiteral("No se ha confirmado la eliminación de los registros.<br>");
    QString Fallos;
    for (const TRegistroAdjunto &Huerfano : Huerfanos) {
        if (MostrarEstado)
            MostrarEstado(Adjuntos.TextoCorreccion + Huerfano.Tabla + QLatin1Char('|') + Huerfano.Clave);
        try {
            Ejecutar(QStringLiteral("DELETE FROM ") + Adjuntos.Tabla +
                         QStringLiteral("   WHERE NombreTabla = ?     AND ClaveTabla = ?"),
                     {Huerfano.Tabla, Huerfano.Clave});
        } catch (const std::exception &Error) {
            Fallos += TextoErrorSentencia(Error) + QStringLiteral("<br>");
        }
    }
    return Fallos;
}

QString TIrregularidadesGlobales::ComprobarHuerfanos(const TAdjuntos &Adjuntos, const QVariant &Desde, bool Corregir)
{
    if (MostrarEstado)
        MostrarEstado(Adjuntos.TextoEstado);
    const TResultadoHuerfanos Resultado = BuscarHuerfanos(Adjuntos, Desde);
    if (!Resultado.Error.isEmpty())
        return TextoSeccion(Adjuntos.Textos, {Resultado.Error, {}}, {});
    if (!Resultado.HayPropietarios)
        return Adjuntos.TextoSinPropietarios;
    const bool Corregido = Corregir && !Resultado.Huerfanos.isEmpty();
    const QString Fallos = Corregido ? EliminarHuerfanos(Adjuntos, Resultado.Huerfanos) : QString();
    QString Texto = TextoSeccion(Adjuntos.Textos, {}, Elementos(Resultado.Huerfanos), Corregido, Fallos);
    if (!Resultado.Ilegibles.isEmpty())
        Texto += QStringLiteral("<br><br>") +
                 FormatearTextoInforme(Rojo, QStringLiteral("Los siguientes registros tienen una clave que no "
                                                            "corresponde a la de su tabla y no se eliminan: ") +
                                                 Elementos(Resultado.Ilegibles).join(QStringLiteral(", ")));
    return Texto;
}

QString TIrregularidadesGlobales::ComprobarSeriesSolapadas()
{
    if (MostrarEstado)
        MostrarEstado(QStringLiteral("Buscando Series Solapadas..."));
    const TResultadoBusqueda Series = Buscar(QStringLiteral("SELECT Codigo FROM SERIE ORDER BY Codigo"));
    QStringList Elementos;
    for (const QVariantList &Fila : Series.Filas) {
        const QString Codigo = TextoValor(Fila.value(0));
        const QString Otras = SerieSolapada ? SerieSolapada(Codigo)
                              : ModuloDatos ? ModuloDatos->GetSerieSolapada(Codigo)
                                            : QString();
        if (!Otras.isEmpty())
            Elementos.append(Codigo + QStringLiteral(" con ") + QString(Otras).replace(u',', u' '));
    }
    return TextoSeccion(TextosSeriesSolapadas, Series, Elementos);
}

} // namespace qvn
