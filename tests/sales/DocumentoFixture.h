// The sales module with the print engine's two tables of a document
// listing, owned by a component named as its form, read back as rows or as
// "a|b|c" texts (numbers without trailing zeros), and the general and
// invoicing parameters a test sets.
#pragma once

#include "VentasFixture.h"

#include <sales/SentenciasVentas.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>

namespace qvn::test {

class DocumentoFixture : public VentasFixture
{
protected:
    // Clave: the document number's column, by which both tables are read in order.
    void PrepararDocumento(const QStringList &Tablas, const QString &Formulario, const QString &ClaveDocumento)
    {
        Preparar(Tablas, QStringLiteral("NO"));
        Clave = ClaveDocumento;
        dueno.SetName(Formulario);
        Temporal = new TQVNTable(&dueno);
        LTemporal = new TQVNTable(&dueno);
        LTemporal->SetIndexFieldNames(Clave + QStringLiteral(";Linea;LineaMemo"));
    }
    // Both tables made afresh from their structure texts.
    void CrearTablas(const QString &Cabecera, const QString &Lineas)
    {
        EXPECT_TRUE(CreacionTablaOK(*Temporal, Cabecera, SesionAplicacion.CodigoUsuario));
        EXPECT_TRUE(CreacionTablaOK(*LTemporal, Lineas, SesionAplicacion.CodigoUsuario));
    }
    QList<QVariantMap> Cabeceras()
    {
        return bd::Filas(QStringLiteral("SELECT * FROM ") + Temporal->TableName() + QStringLiteral(" ORDER BY ") +
                             Clave,
                         {}, ConexionDatabaseGeneral);
    }
    QStringList Lineas(const QString &Columnas)
    {
        QStringList filas;
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT ") + Columnas + QStringLiteral(" FROM ") + LTemporal->TableName() +
                           QStringLiteral(" ORDER BY ") + Clave + QStringLiteral(", Linea"),
                       {}, ConexionDatabaseGeneral)) {
            QStringList valores;
            for (const QString &columna : Columnas.split(QStringLiteral(", "))) {
                const QVariant valor = fila.value(columna);
                const std::optional<Decimal> numero = Decimal::FromVariant(valor);
                valores << (numero && valor.typeId() != QMetaType::QString ? numero->Normalized().ToString()
                                                                           : valor.toString());
            }
            filas << valores.join(QLatin1Char('|'));
        }
        return filas;
    }
    void ParametroGeneral(const QString &Campo, const QString &Valor)
    {
        TQVNTable *p = Modulo().ParamGenerales;
        if (p->IsEmpty())
            p->Append();
        else
            p->Edit();
        p->FieldByName(Campo)->SetAsString(Valor);
        p->Post();
    }
    void ParametroFacturacion(const QString &Campo, const QString &Valor)
    {
        md->Parametros->Edit();
        md->Parametros->FieldByName(Campo)->SetAsString(Valor);
        md->Parametros->Post();
    }

    TComponent dueno;
    QString Clave;
    TQVNTable *Temporal = nullptr;
    TQVNTable *LTemporal = nullptr;
};

} // namespace qvn::test
