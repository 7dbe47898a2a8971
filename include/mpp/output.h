/*
 * mpp/output.h — the host's output routines.
 *
 * All output of the filter goes through routines that the host installs by ID with VwSetSoRtn.
 * The routine installed under ID n is called SoRtn<n>. Every call passes the arguments listed
 * for the routine, then the two host values given to VwSetUser. Every routine returns an int32;
 * the filter uses only the answer of SO_BREAK (1 to a record break: return to the host) and what
 * SO_NAME and SO_BORROW write back.
 *
 * The table in ProcState has one slot per ID 1 to 148 (slot ID - 1); IDs 119 and 120 have a slot
 * but are never installed. A slot holds a generic routine pointer; the filter casts it to the
 * signature of its ID below before calling it. SODummy, which does nothing and answers 0, fills
 * every slot the host leaves empty.
 */
#ifndef MPP_OUTPUT_H
#define MPP_OUTPUT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t HostValue; /* one of the two values of VwSetUser */
typedef uint64_t MppHandle; /* a host memory handle, 0 = none (see mpp/host.h) */

typedef void (*SoRoutine)(void); /* the generic form kept in the table */

enum {
    MPP_ROUTINE_SLOTS = 148,
    MPP_ROUTINE_FIRST_UNUSED = 119, /* 119 and 120 are never installed */
    MPP_ROUTINE_SECOND_UNUSED = 120
};

/* Routine IDs used by the filter. */
enum {
    SO_CHAR = 1,            /* SoRtn1 (character): one character; double-byte: lead * 256 + trail */
    SO_SPECIAL = 2,         /* SoRtn2 (code): 13 ends a field; 0x101.. inside property layouts */
    SO_BREAK = 5,           /* SoRtn5 (code, 0): MPP_BREAK_*; answer 1 to a record break: pause */
    SO_VALUE = 9,           /* SoRtn9 (pointer): a field's typed value, null: no value */
    SO_FIELDS_BEGIN = 13,   /* SoRtn13 (): open a section's field list */
    SO_FIELDS_END = 17,     /* SoRtn17 (): close it */
    SO_SECTION = 18,        /* SoRtn18 (2, 0, 0): begin a section */
    SO_FATAL = 20,          /* SoRtn20 (code): MPP_FATAL_*; never returns */
    SO_GROUP_BEGIN = 49,    /* SoRtn49 (tag, value, data): open a tagged group */
    SO_GROUP_END = 50,      /* SoRtn50 (tag, value): close it */
    SO_NAME = 51,           /* SoRtn51 (UTF-16 text, character set, length, out handle) */
    SO_TYPED_PREFIX = 61,   /* SoRtn61 (2, 0, layout mask): precedes a typed property value */
    SO_TYPED_VALUE = 62,    /* SoRtn62 (type, 0, pointer): 1 a u32, 4 an IEEE double */
    SO_ITEM = 73,           /* SoRtn73 (0, item number, item count): embedded item */
    SO_ITEM_KIND = 76,      /* SoRtn76 (14 or 22, item count, 84-byte record) */
    SO_CHARSET = 90,        /* SoRtn90 (character set) of the text that follows */
    SO_HOST_STRING = 97,    /* SoRtn97 (string ID): a value given as a host string */
    SO_ATTRIBUTE = 99,      /* SoRtn99 (attribute, value, a, b): 84 date origin, 79 end of field def */
    SO_FIELD_NAME = 100,    /* SoRtn100 (10, name handle, 1) */
    SO_FIELD_KIND = 101,    /* SoRtn101 (first, second, third): the field kind codes */
    SO_SECTION_NAME = 102,  /* SoRtn102 (name handle, 1) */
    SO_FIELD_BEGIN = 103,   /* SoRtn103 (): start of the next field value */
    SO_DOC_CHARSET = 105,   /* SoRtn105 (character set, 0, 0): the document's character set */
    SO_RUN = 129,           /* SoRtn129 (16-bit characters, count, character set) */
    SO_BORROW = 131,        /* SoRtn131 (out buffer, capacity): borrow a host buffer, may be null */
    SO_HAND_OVER = 132,     /* SoRtn132 (length, character set): hand the borrowed buffer over */
    SO_TEXT_ATTRIBUTE = 141 /* SoRtn141 (8, 2, 1 on / 0 off, 0) around a task name */
};

/* SO_BREAK codes. */
enum { MPP_BREAK_DOCUMENT = 2, MPP_BREAK_SECTION = 3, MPP_BREAK_RECORD = 5 };
enum { MPP_BREAK_ANSWER_PAUSE = 1 };

/* SO_FATAL codes. */
enum { MPP_FATAL_DATA = 9, MPP_FATAL_MEMORY = 30 };

/* SO_SPECIAL code that ends every field of a record. */
enum { MPP_SPECIAL_END_FIELD = 13 };

/*
 * SO_SPECIAL codes after a field's typed value: the characters that follow, up to the end of the
 * field, are the value as it is shown, in place of the number's own digits.
 *   MPP_SPECIAL_SHOWN_NUMBER: the number says all the text says ("£1.00" for 1.0): a writer
 *     of typed numbers writes the number, a writer of text the characters.
 *   MPP_SPECIAL_SHOWN_TEXT: the text says more than the number ("1 min?" for 0.0167 hours,
 *     estimated): every writer of text writes the characters; the number is there for
 *     consumers that compare values.
 */
enum { MPP_SPECIAL_SHOWN_NUMBER = 0x200, MPP_SPECIAL_SHOWN_TEXT = 0x201 };

/*
 * SO_SPECIAL code after a field's typed value (a double): the value is a material's work, a
 * quantity counted in the material's own label, not time. The characters that follow show it:
 * the quantity, then " " and the label when the material has one ("1,000 metre", "2.5").
 */
enum { MPP_SPECIAL_SHOWN_QUANTITY = 0x204 };

/*
 * SO_SPECIAL codes right after a field's SO_FIELD_BEGIN, sent only when the host asked for
 * MPP_VALUE_FORM_MARKS (option 113, mpp/host.h): the words that follow are not a text.
 *   MPP_SPECIAL_MISSING: the field holds no value (an unset date, number or duration); its word
 *     follows as without the mark: "NA", or the " " some date columns show.
 *   MPP_SPECIAL_FLAG: a yes/no flag; "Yes" (set) or "No" follows.
 */
enum { MPP_SPECIAL_MISSING = 0x202, MPP_SPECIAL_FLAG = 0x203 };

/*
 * Durations, work and slack are sent in hours in every layout, whatever option 113 says: a
 * duration as a float of hours before MPP_SPECIAL_SHOWN_TEXT and its shown text ("10 days"), work
 * and slack as hours before " hrs". The hours are the stored amount (tenths of a minute) over
 * 600, so they already count the project's own working time: a shown day, week or month is as
 * long as the project's minutes per day, minutes per week and days per month say (10 days are
 * 75 hours in a project of 7.5-hour days). A host never converts shown units into hours.
 */

/* SO_ATTRIBUTE attributes. */
enum { MPP_ATTR_END_FIELD_DEF = 79, MPP_ATTR_DATE_ORIGIN = 84, MPP_ATTR_NUMBER_LAYOUT = 128 };

/*
 * SO_ATTRIBUTE (MPP_ATTR_TIME_OF_DAY, tenths of a minute since midnight, 0, 0) right after a
 * date's SO_VALUE: the date's time of day (0 to 14,399). Sent only when the host asked for
 * MPP_VALUE_FORM_TIME_OF_DAY (option 113, mpp/host.h), and for every date the file keeps with
 * its time, 00:00 included (start, finish, early and late dates, actual dates, baseline start and
 * finish, constraint date, stop, resume, created, scheduled start and finish; resource dates and
 * custom dates; assignment start, finish and baseline dates). A date the file keeps as a day
 * alone comes without one; so does a stored time past the day's end.
 */
enum { MPP_ATTR_TIME_OF_DAY = 85 };

/*
 * SO_ATTRIBUTE (MPP_ATTR_VALUE_TYPE, MPP_VALUE_TYPE_*, 0, 0) inside a field definition, before
 * the attribute that ends it: the type of value the column holds, the same in every record (a
 * field may still hold no value: empty, or marked missing). Sent only when the host asked for
 * MPP_VALUE_FORM_COLUMN_TYPES (option 113, mpp/host.h), for the columns of the task, resource
 * and assignment sections.
 */
enum { MPP_ATTR_VALUE_TYPE = 86 };
enum {
    MPP_VALUE_TYPE_INTEGER = 1,  /* SO_VALUE with an integer (IDs, percentages, priorities) */
    MPP_VALUE_TYPE_REAL = 2,     /* SO_VALUE with a real number (money, rates, custom numbers) */
    MPP_VALUE_TYPE_TEXT = 3,     /* characters and host strings */
    MPP_VALUE_TYPE_DATE = 4,     /* SO_VALUE with a day number, its time of day after it if sent */
    MPP_VALUE_TYPE_DURATION = 5, /* a duration, work or delay: SO_VALUE with its hours (a material
                                    resource's work: its quantity), shown in its own unit */
    MPP_VALUE_TYPE_FLAG = 6      /* "Yes" or "No" */
};

/* Character sets. */
#define MPP_CHARSET_UTF16 0x14b00000u

/* Julian day number of 31 December 1983, the origin of the day numbers in section records. */
#define MPP_DATE_ORIGIN_JULIAN 2445700u

/* Signatures, by ID. */
typedef int32_t (*SoRtn1Fn)(uint32_t character, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn2Fn)(uint32_t code, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn5Fn)(uint32_t code, uint32_t zero, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn9Fn)(const void* value, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn13Fn)(HostValue u1, HostValue u2);
typedef int32_t (*SoRtn17Fn)(HostValue u1, HostValue u2);
typedef int32_t (*SoRtn18Fn)(uint32_t a, uint32_t b, uint32_t c, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn20Fn)(uint32_t code, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn49Fn)(uint32_t tag, uint32_t value, const void* data, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn50Fn)(uint32_t tag, uint32_t value, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn51Fn)(const uint16_t* text, uint32_t charset, uint32_t length, MppHandle* out, HostValue u1,
                             HostValue u2);
typedef int32_t (*SoRtn61Fn)(uint32_t two, uint32_t zero, uint32_t mask, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn62Fn)(uint32_t type, uint32_t zero, const void* value, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn73Fn)(uint32_t zero, uint32_t item, uint32_t count, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn76Fn)(uint32_t kind, uint32_t count, const void* record84, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn90Fn)(uint32_t charset, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn97Fn)(uint32_t string_id, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn99Fn)(uint32_t attribute, uint32_t value, uint32_t a, uint32_t b, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn100Fn)(uint32_t ten, MppHandle name, uint32_t one, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn101Fn)(uint32_t first, uint32_t second, uint32_t third, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn102Fn)(MppHandle name, uint32_t one, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn103Fn)(HostValue u1, HostValue u2);
typedef int32_t (*SoRtn105Fn)(uint32_t charset, uint32_t a, uint32_t b, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn129Fn)(const uint16_t* chars, uint32_t count, uint32_t charset, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn131Fn)(uint16_t** buffer, uint32_t capacity, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn132Fn)(uint32_t length, uint32_t charset, HostValue u1, HostValue u2);
typedef int32_t (*SoRtn141Fn)(uint32_t eight, uint32_t two, uint32_t on, uint32_t zero, HostValue u1, HostValue u2);

/* The routine table: slot n - 1 holds SoRtn<n>. */
typedef struct OutputRoutineTable {
    SoRoutine slot[MPP_ROUTINE_SLOTS];
} OutputRoutineTable;

#ifdef __cplusplus
} /* extern "C" */

static_assert(sizeof(OutputRoutineTable) == 1184, "148 routine pointers");
#endif

#endif /* MPP_OUTPUT_H */
