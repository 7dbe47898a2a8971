// The part of ProcState after the document data: the decoded current records and the working
// state of each subsystem. Each subsystem declares its own piece in its own header; this file
// only puts them together.
#ifndef MPP_FILTER_FRAME_WORKING_DATA_H
#define MPP_FILTER_FRAME_WORKING_DATA_H

#include "filter/assignments/assignment_record.h"
#include "filter/assignments/assignment_state.h"
#include "filter/calendars/calendar_state.h"
#include "filter/properties/property_state.h"
#include "filter/resources/resource_record.h"
#include "filter/resources/resource_state.h"
#include "filter/storage/storage_state.h"
#include "filter/tasks/link_state.h"
#include "filter/tasks/side_tables.h"
#include "filter/tasks/task_record.h"
#include "filter/tasks/task_state.h"
#include "filter/values/notes_state.h"
#include "filter/values/value_state.h"

namespace mpp {

struct WorkingData {
    StorageState storage;
    CalendarTable calendars;
    TaskRecord task;
    ResourceRecord resource;
    AssignmentRecord assignment;
    ValueState values;
    SupportRunState support_run;
    TaskState tasks;
    TaskSideTables task_tables;
    LinkState links;
    ResourceState resources;
    AssignmentState assignments;
    PropertyState properties;
};

}  // namespace mpp

#endif
