// The main window on a real company with the masters registered, as the
// masters' tests open them from the menu; the Key=Value editor scripted; the
// rows of a statement as text; statements on the company's file itself.
#pragma once

#include <support/ventanas/NegocioFixture.h>

#include <genew/modulo/PeticionesDialogos.h>
#include <masters/RegistroMaestros.h>
#include <platform/sql/SqlEngine.h>
#include <support/datos/SentenciaArchivo.h>

namespace qvn::test {

class FixtureMaestros : public NegocioFixture
{
protected:
    void AntesDeArrancar() override { RegistrarFormsMaestros(); }
    void TearDown() override
    {
        TModuloDatos::Ganchos().EditorRegistroINI = nullptr;
        NegocioFixture::TearDown();
    }
    // The form a menu item opened.
    template <class T> T *AbrirMenu(const char *item, const char *nombreForm)
    {
        dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromUtf8(item)))->Click();
        return dynamic_cast<T *>(principal->Instancia(QString::fromUtf8(nombreForm)));
    }
    // The editor shows its rows (kept in vistos, its lists in opciones) and
    // takes Valores, or is cancelled.
    void Editor(const QList<QPair<QString, QString>> &valores, bool acepta = true)
    {
        TModuloDatos::Ganchos().EditorRegistroINI = [this, valores, acepta](TPeticionRegistroINI &p) {
            vistos.clear();
            opciones = p.OpcionesLineas;
            for (TPeticionRegistroINI::TFila &fila : p.Filas) {
                vistos.append(fila.Nombre + u'=' + fila.Valor);
                for (const auto &[nombre, valor] : valores)
                    if (fila.Nombre == nombre)
                        fila.Valor = valor;
            }
            return acepta;
        };
    }
    // Every row of a statement on the company's database, its columns joined by "|".
    QStringList FilasEmpresa(const QString &Sentencia, const QVariantList &Valores = {})
    {
        auto consulta = database->Conexion()->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            consulta->Bind(i, Valores[i]);
        consulta->Execute();
        QStringList filas;
        while (consulta->Next()) {
            QStringList columnas;
            for (int i = 0; i < consulta->ColumnCount(); ++i)
                columnas << consulta->Value(i).toString();
            filas << columnas.join(u'|');
        }
        return filas;
    }
    // A statement on the company's file itself (a trigger the dialect does not have).
    static void Archivo(const char *Sentencia) { SentenciaArchivo(Sentencia); }

    QStringList vistos, opciones;
};

} // namespace qvn::test
