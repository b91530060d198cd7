// A fresh data folder for one test: the engine points at it, the general
// database QVNGENERAL and the company database QVNMODELO1 exist (empty), the
// run-time settings name them (an empty folder on request) and the installed structure file, and a stand-in
// service form "fGENEINIC" holds the connections Database, DatabaseGeneral and
// DatabaseAlt. Messages go to a scripted message service that records what it
// showed and answers from a queue (the default answer when the queue is empty).
#pragma once

#include "ParametrosPrueba.h"
#include <genew/data/Mensajes.h>
#include <platform/base/TComponent.h>
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <QList>
#include <QStringList>
#include <memory>

namespace qvn {
class TQVNDatabase;
}

class DatosPrueba
{
public:
    explicit DatosPrueba(bool CrearBases = true);
    ~DatosPrueba();

    qvn::TQVNDatabase *Database() const;
    qvn::TQVNDatabase *DatabaseGeneral() const;
    // Runs a statement on an engine connection of the database and returns the
    // first column of every row, one per element.
    QStringList Filas(const QString &Base, const QString &Sentencia) const;

    ParametrosPrueba Parametros;
    qvn::test::TempFolder Carpeta;
    qvn::test::MensajesGuionados Mensajes;
    std::unique_ptr<qvn::TComponent> Formulario;
};
