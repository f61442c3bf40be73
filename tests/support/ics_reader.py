#!/usr/bin/env python3
"""Reads an iCalendar file with the python icalendar package and prints what it holds as JSON,
for tests to check what Tidewell wrote with a parser of another make."""
import datetime
import json
import sys

import icalendar


def text(value):
    return None if value is None else str(value)


def start_of(component):
    prop = component.get("dtstart")
    if prop is None:
        return None
    value = prop.dt
    if isinstance(value, datetime.datetime):
        utc = value.tzinfo is not None and value.utcoffset() == datetime.timedelta(0)
        return {"kind": "utc" if utc else "local", "value": value.strftime("%Y-%m-%dT%H:%M:%S")}
    return {"kind": "date", "value": value.isoformat()}


def categories_of(component):
    found = []
    prop = component.get("categories")
    for item in prop if isinstance(prop, list) else ([prop] if prop is not None else []):
        found.extend(str(c) for c in item.cats)
    return found


def alarms_of(component):
    alarms = []
    for alarm in component.walk("VALARM"):
        trigger = alarm.get("trigger").dt
        alarms.append({"trigger_seconds": int(trigger.total_seconds()),
                       "action": text(alarm.get("action"))})
    return alarms


def main():
    with open(sys.argv[1], "rb") as handle:
        raw = handle.read()
    calendar = icalendar.Calendar.from_ical(raw)
    events = []
    for event in calendar.walk("VEVENT"):
        end = event.get("dtend")
        events.append({
            "uid": text(event.get("uid")),
            "summary": text(event.get("summary")),
            "description": text(event.get("description")),
            "start": start_of(event),
            "end": None if end is None else end.dt.isoformat(),
            "stamp": event.get("dtstamp").dt.strftime("%Y%m%dT%H%M%SZ"),
            "categories": categories_of(event),
            "alarms": alarms_of(event),
        })
    lines = raw.split(b"\r\n")
    print(json.dumps({
        "version": text(calendar.get("version")),
        "prodid": text(calendar.get("prodid")),
        "events": events,
        "longest_line": max(len(line) for line in lines),
        "bare_newlines": raw.count(b"\n") - raw.count(b"\r\n"),
    }))


main()
